# Run by `cmake --install`: tells the installed Python package where the
# library and the server installed with it are (no DESTDIR in them: they
# are where the package finds them at run time).
set(pv5_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${PV5_PYTHON_SITEDIR}/pv5")
message(STATUS "Installing: ${pv5_dir}/_installed.py")
file(WRITE "${pv5_dir}/_installed.py"
"# Written by cmake --install: the library and the server installed with
# this package, which it runs before any other.
LIBRARY = \"${CMAKE_INSTALL_PREFIX}/${PV5_LIBDIR}/libpv5client.so\"
SERVER = \"${CMAKE_INSTALL_PREFIX}/${PV5_BINDIR}/pv5\"
")
