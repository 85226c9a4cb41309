# The dataset tests build a substitute database.
if(TARGET hostdb_core)
  target_link_libraries(${name} PRIVATE hostdb_core)
endif()
