# Fails when a file includes a folder its layer may not reach. From the bottom
# up: text/ (plain text), ui/ (the window library), the features columns/,
# output/ and generator/ (a run reads the columns and writes the result box),
# and app/ on top, which binds them to the windows. Tests and benchmarks may
# include anything.
#   cmake -DROOT=<source folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.20)
set(_allowed_text text)
set(_allowed_ui text ui)
set(_allowed_columns text ui columns)
set(_allowed_output text ui output)
set(_allowed_generator text ui columns output generator)
set(_allowed_app text ui columns output generator app)

set(_faults "")
foreach(_layer text ui columns output generator app)
  file(GLOB _files ${ROOT}/${_layer}/*.h ${ROOT}/${_layer}/*.cpp)
  foreach(_f IN LISTS _files)
    file(STRINGS ${_f} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z0-9_]+/")
    foreach(_line IN LISTS _includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z0-9_]+)/.*" "\\1" _target "${_line}")
      if(NOT _target IN_LIST _allowed_${_layer})
        file(RELATIVE_PATH _rel ${ROOT} ${_f})
        string(APPEND _faults "  ${_rel}: ${_line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(_faults)
  message(FATAL_ERROR "Includes against the layers (text < ui < columns, output < generator < app):\n${_faults}")
endif()
