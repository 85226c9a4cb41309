target_link_libraries(${name} PRIVATE hostdb_core)
