cmake_minimum_required(VERSION 3.20)
# Fails unless the exe's PE header asks for what the program relies on:
# large-address-aware (4 GB of address space on 64-bit Windows), DEP,
# ASLR with the relocations that make it possible, terminal-server-aware;
# and carries no link time, which would make two builds of one source differ.
# cmake -DEXE=<program.exe> -P check_header.cmake
if(NOT EXISTS "${EXE}")
  message(FATAL_ERROR "no exe at ${EXE}")
endif()

# Little-endian unsigned integer of `size` bytes at `offset` of the file.
function(read_le offset size out)
  file(READ "${EXE}" hex OFFSET ${offset} LIMIT ${size} HEX)
  string(LENGTH "${hex}" n)
  math(EXPR want "${size} * 2")
  if(NOT n EQUAL want)
    message(FATAL_ERROR "${EXE}: truncated at offset ${offset}")
  endif()
  set(value 0)
  math(EXPR i "${n} - 2")
  while(i GREATER_EQUAL 0)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    math(EXPR value "(${value} << 8) | 0x${byte}")
    math(EXPR i "${i} - 2")
  endwhile()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

read_le(0 2 mz)
if(NOT mz EQUAL 0x5A4D)
  message(FATAL_ERROR "${EXE}: no MZ header")
endif()
read_le(60 4 pe)                       # e_lfanew
read_le(${pe} 4 signature)
if(NOT signature EQUAL 0x4550)
  message(FATAL_ERROR "${EXE}: no PE signature")
endif()
math(EXPR at_timestamp "${pe} + 8")
read_le(${at_timestamp} 4 timestamp)
math(EXPR at_characteristics "${pe} + 22")
math(EXPR optional "${pe} + 24")
read_le(${at_characteristics} 2 characteristics)
read_le(${optional} 2 magic)
if(NOT magic EQUAL 0x10B)
  message(FATAL_ERROR "${EXE}: not a 32-bit (PE32) image, magic ${magic}")
endif()
math(EXPR at_dll "${optional} + 70")
read_le(${at_dll} 2 dll)
math(EXPR at_count "${optional} + 92")       # NumberOfRvaAndSizes
read_le(${at_count} 4 directories)
set(reloc_size 0)
if(directories GREATER 5)
  math(EXPR at_reloc "${optional} + 96 + 5 * 8 + 4")   # base relocations: size
  read_le(${at_reloc} 4 reloc_size)
endif()

set(missing "")
foreach(check
    "characteristics;0x0020;large-address-aware"
    "dll;0x0040;dynamic base (ASLR)"
    "dll;0x0100;NX compatible (DEP)"
    "dll;0x8000;terminal-server-aware")
  list(GET check 0 field)
  list(GET check 1 bit)
  list(GET check 2 what)
  math(EXPR set "${${field}} & ${bit}")
  if(set EQUAL 0)
    list(APPEND missing "${what}")
  endif()
endforeach()
math(EXPR stripped "${characteristics} & 0x0001")
if(NOT stripped EQUAL 0 OR reloc_size EQUAL 0)
  list(APPEND missing "base relocations")
endif()
if(missing)
  message(FATAL_ERROR "${EXE}: the header lacks: ${missing}")
endif()
if(NOT timestamp EQUAL 0)
  message(FATAL_ERROR "${EXE}: the header carries a link time (${timestamp}); link with --no-insert-timestamp")
endif()
math(EXPR characteristics "${characteristics}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR dll "${dll}" OUTPUT_FORMAT HEXADECIMAL)
message(STATUS "${EXE}: Characteristics ${characteristics}, DllCharacteristics ${dll}, relocations ${reloc_size} bytes")
