# The frame's database routines are tested on a substitute database.
target_link_libraries(${name} PRIVATE hostdb_core)
