# The console tests run the built `hostdb` program.
if(TARGET hostdb)
  add_dependencies(${name} hostdb)
endif()
