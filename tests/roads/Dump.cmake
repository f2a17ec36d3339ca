# roads_dump: the design table's tables as this build's road makes them.
add_executable(roads_dump ${CMAKE_CURRENT_LIST_DIR}/RoadsDump.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/RoadDesigns.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/RoadTable.cpp)
target_include_directories(roads_dump PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(roads_dump PRIVATE brevolin_engine brevolin_flags)
