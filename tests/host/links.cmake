# The host's own units, the fake traceability service, and the built plug-in it loads.
target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/host/plugin.cpp ${PROJECT_SOURCE_DIR}/host/host_options.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/fake_trace_service.cpp)
target_link_libraries(${name} PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(${name} tracepoint tracedlots zelta-host)
target_compile_definitions(${name} PRIVATE
  TRACEPOINT_LIBRARY="$<TARGET_FILE:tracepoint>" TRACEDLOTS_LIBRARY="$<TARGET_FILE:tracedlots>"
  ZELTA_HOST="$<TARGET_FILE:zelta-host>")
