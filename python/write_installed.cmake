# Run by `cmake --install`: tells the installed Python package where the
# library and the server installed with it are, as paths relative to the
# package's own folder, so that an install under any prefix, or moved
# elsewhere as a whole, still runs its own library and server.
set(pv5_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PV5_PYTHON_SITEDIR}/pv5")
set(pv5_pkg "${CMAKE_INSTALL_PREFIX}/${PV5_PYTHON_SITEDIR}/pv5")
file(RELATIVE_PATH pv5_lib_rel "${pv5_pkg}" "${CMAKE_INSTALL_PREFIX}/${PV5_LIBDIR}/libpv5client.so")
file(RELATIVE_PATH pv5_server_rel "${pv5_pkg}" "${CMAKE_INSTALL_PREFIX}/${PV5_SERVER_DIR}/pv5")
message(STATUS "Installing: ${pv5_dir}/_installed.py")
file(WRITE "${pv5_dir}/_installed.py"
"# Written by cmake --install: the library and the server installed with
# this package, relative to this folder, which it runs before any other.
LIBRARY = \"${pv5_lib_rel}\"
SERVER = \"${pv5_server_rel}\"
")
file(WRITE "${pv5_dir}/_version.py" "VERSION = \"${PV5_VERSION}\"\n")
