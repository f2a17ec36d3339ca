# find_package(Brevolin): the installed generator as Brevolin::brevolin-cli,
# and functions that make tables from designs in a project's build.
#
#   brevolin_add_table(TARGET target DESIGN file.brevolin OUTPUT file
#                      [FORMAT name] [C_HEADER file] [OPTIONS option...])
#     makes OUTPUT from the design at build time (with --c-header C_HEADER
#     too) and adds it to the sources of the existing target; it is made
#     again when the design or the generator changes. A relative DESIGN is
#     in the current source folder, a relative OUTPUT or C_HEADER in the
#     current build folder.
#
#   brevolin_check_sources([NAME test] SOURCES file...)
#     a test that runs brevolin-cli --check on the files: it fails when a
#     marked block is not what its design makes.

include(${CMAKE_CURRENT_LIST_DIR}/BrevolinTargets.cmake)

function(brevolin_add_table)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;DESIGN;OUTPUT;FORMAT;C_HEADER" "OPTIONS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "brevolin_add_table: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required TARGET DESIGN OUTPUT)
    if(NOT arg_${required})
      message(FATAL_ERROR "brevolin_add_table: ${required} is missing")
    endif()
  endforeach()
  if(NOT TARGET ${arg_TARGET})
    message(FATAL_ERROR "brevolin_add_table: ${arg_TARGET} is not a target")
  endif()
  get_filename_component(design "${arg_DESIGN}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(output "${arg_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  set(outputs "${output}")
  set(args --design "${design}")
  if(arg_FORMAT)
    list(APPEND args --format "${arg_FORMAT}")
  endif()
  list(APPEND args ${arg_OPTIONS})
  if(arg_C_HEADER)
    get_filename_component(header "${arg_C_HEADER}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    list(APPEND args --c-header "${header}")
    list(APPEND outputs "${header}")
  endif()
  get_filename_component(folder "${output}" DIRECTORY)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND Brevolin::brevolin-cli ${args} -o "${output}"
    DEPENDS "${design}" "$<TARGET_FILE:Brevolin::brevolin-cli>"
    COMMENT "Making ${arg_OUTPUT} from ${arg_DESIGN}"
    VERBATIM)
  target_sources(${arg_TARGET} PRIVATE ${outputs})
endfunction()

function(brevolin_check_sources)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "brevolin_check_sources([NAME test] SOURCES file...)")
  endif()
  if(NOT arg_NAME)
    set(arg_NAME brevolin_check_sources)
  endif()
  set(files)
  foreach(file IN LISTS arg_SOURCES)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND files "${file}")
  endforeach()
  add_test(NAME ${arg_NAME} COMMAND Brevolin::brevolin-cli --check ${files})
endfunction()
