cmake_minimum_required(VERSION 3.20)
# Builds the release zip: the program, the read-me and SHA256SUMS of both, at
# the top of the archive so that unpacking gives a folder ready to run.
#   cmake -DEXE=<program.exe> -DREADME=<README-zh.txt> -DVERSION=<x.y.z>
#         -DOUT_DIR=<dist> [-DSOURCE_DIR=<source>] -P make_release.cmake
# The same inputs give the same zip, byte for byte, in any folder and for any
# user: entries in a fixed order, fixed modes, no owner or extra time fields,
# and every entry dated with the source's time: SOURCE_DATE_EPOCH when set,
# else the time of the source's last commit, else (no git checkout, such as
# an unpacked source archive) the time of its top CMakeLists.txt.
foreach(var EXE README VERSION OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_release.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT DEFINED SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
foreach(var EXE README OUT_DIR SOURCE_DIR)
  get_filename_component(${var} "${${var}}" ABSOLUTE)
endforeach()
foreach(f "${EXE}" "${README}")
  if(NOT EXISTS "${f}")
    message(FATAL_ERROR "make_release.cmake: ${f} does not exist")
  endif()
endforeach()
find_program(ZIP_PROGRAM zip REQUIRED)
find_program(TOUCH_PROGRAM touch REQUIRED)

# The source's time, in seconds since 1970.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  set(epoch "")
  find_program(GIT_PROGRAM git)
  if(GIT_PROGRAM)
    # Only when the source is the top of a checkout: a copy of it that lies
    # inside another repository (a build folder) must not take that one's time.
    execute_process(COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE rc ERROR_QUIET)
    if(rc EQUAL 0)
      get_filename_component(top "${top}" REALPATH)
      get_filename_component(real_source "${SOURCE_DIR}" REALPATH)
    endif()
    if(rc EQUAL 0 AND top STREQUAL real_source)
      execute_process(COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE rc ERROR_QUIET)
      if(NOT rc EQUAL 0)
        set(epoch "")
      endif()
    endif()
  endif()
  if(epoch STREQUAL "")
    file(TIMESTAMP "${SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
  endif()
endif()
# A zip entry's time runs from 1980 to 2107, in steps of two seconds.
if(NOT epoch MATCHES "^[0-9]+$" OR epoch LESS 315532800 OR epoch GREATER 4354819199)
  message(FATAL_ERROR "make_release.cmake: no usable source time (got '${epoch}')")
endif()

set(name YanzhouCombiner-${VERSION})
set(stage "${OUT_DIR}/${name}.stage")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
get_filename_component(exe_name "${EXE}" NAME)
file(COPY_FILE "${EXE}" "${stage}/${exe_name}")
file(COPY_FILE "${README}" "${stage}/README-zh.txt")

set(sums "")
foreach(f "${exe_name}" README-zh.txt)
  file(SHA256 "${stage}/${f}" h)
  string(APPEND sums "${h}  ${f}\n")
endforeach()
file(WRITE "${stage}/SHA256SUMS" "${sums}")

# The order of the entries: the program first, as a user sees them listed.
set(entries "${exe_name}" README-zh.txt SHA256SUMS)
foreach(f IN LISTS entries)
  if(f MATCHES "\\.exe$")
    file(CHMOD "${stage}/${f}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                           GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${stage}/${f}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
execute_process(COMMAND "${TOUCH_PROGRAM}" -d "@${epoch}" ${entries}
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not date the files in ${stage}")
endif()

set(zip "${OUT_DIR}/${name}.zip")
file(REMOVE "${zip}")
# zip writes local time into an entry: in UTC every builder writes the same.
# -X leaves out the owner and the extra time fields, -D directory entries.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                        "${ZIP_PROGRAM}" -X -D -q -9 "${zip}" ${entries}
                WORKING_DIRECTORY "${stage}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write ${zip}")
endif()
file(REMOVE_RECURSE "${stage}")
file(SHA256 "${zip}" h)
file(WRITE "${OUT_DIR}/${name}.zip.sha256" "${h}  ${name}.zip\n")
message(STATUS "wrote ${zip}, entries dated ${epoch}")
