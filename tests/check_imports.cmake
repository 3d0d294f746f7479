cmake_minimum_required(VERSION 3.20)  # if(IN_LIST) in script mode
# Fails when the program imports a DLL outside the allow-list. The exe must run
# on its own, with no runtime DLL beside it, and may import only DLLs that
# Windows always loads from its own folder (its known DLLs; comctl32 through
# the manifest's side-by-side assembly): any other imported DLL is looked for
# beside the exe first, where a file of that name saved into the same
# Downloads folder would run inside the program at start-up.
# cmake -DOBJDUMP=<objdump> -DEXE=<program.exe> -P check_imports.cmake
set(allowed KERNEL32.dll USER32.dll GDI32.dll OLE32.dll OLEAUT32.dll SHELL32.dll
    IMM32.dll msvcrt.dll COMCTL32.dll)
string(TOUPPER "${allowed}" allowed)
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed (${rc})")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" names "${dump}")
if(NOT names)
  message(FATAL_ERROR "no imports found in ${EXE}")
endif()
set(bad "")
foreach(line IN LISTS names)
  string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
  string(STRIP "${dll}" dll)
  string(TOUPPER "${dll}" upper)
  message(STATUS "imports ${dll}")
  if(NOT upper IN_LIST allowed)
    list(APPEND bad ${dll})
  endif()
endforeach()
if(bad)
  message(FATAL_ERROR "DLLs outside the allow-list (load them with LoadSystemLibrary): ${bad}")
endif()
