// The tree as an installed user gets it: `cmake --install` into a temporary
// prefix, then the example client built out of tree against that prefix
// alone (once with pkg-config and make, once through find_package), run
// headless with the installed pv5, and its snapshot read back.  Also what
// the install must and must not hold, the shared library's exports, the
// programs' --help and --version, and the man pages rendering cleanly.
#include <cairo.h>
#include <ctype.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "common/harness.h"

namespace {

TempDir *g_work;       // the parent folder of the prefix and of the builds
std::string g_prefix;  // the temporary prefix, installed once for the suite

// Shell commands here build and install: more time than a program run.
constexpr int kShellMs = 300000;

// The environment an installed user has: the prefix's programs first in
// PATH, no server named, pkg-config looking in the prefix.
std::string user_env() {
  return "env -u PV5_SERVER PATH='" + g_prefix + "/bin':\"$PATH\" PKG_CONFIG_PATH='" + g_prefix +
         "/lib/pkgconfig' ";
}

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_work = new TempDir;
    g_prefix = g_work->file("prefix");
    RunResult r = run_shell("'" CMAKE_BIN "' --install '" BUILD_DIR "' --prefix '" + g_prefix + "'",
                            kShellMs);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  static void TearDownTestSuite() {
    delete g_work;
    g_work = nullptr;
  }
};

TEST_F(Installed, HoldsProgramsLibraryHeadersPackagesDataAndManPages) {
  const char *present[] = {
      "bin/pv5",
      "bin/pv5ctl",
      "bin/pixmill",
      "lib/libpv5client.a",
      "lib/libpv5client.so",
      "lib/libpv5client.so.1",
      "lib/libpv5client.so." PV5_VERSION,
      "include/pv5client.h",
      "include/pv5axes.h",
      "include/pv5/protocol.h",
      "lib/pkgconfig/pv5client.pc",
      "lib/cmake/pv5client/pv5clientConfig.cmake",
      "lib/cmake/pv5client/pv5clientConfigVersion.cmake",
      "share/pv5/pv5.png",
      "share/man/man1/pv5.1",
      "share/man/man1/pv5ctl.1",
      "share/man/man1/pixmill.1",
      "share/man/man3/pv5client.3",
      "share/doc/pv5suite/protocol.md",
      "share/doc/pv5suite/tutorial.md",
      "share/doc/pv5suite/tutorial/curves.png",
      "share/doc/pv5suite/tutorial/log.png",
      "share/doc/pv5suite/tutorial/image.png",
      "share/doc/pv5suite/gallery.md",
      "share/doc/pv5suite/gallery/errorbars.png",
      "share/doc/pv5suite/gallery/contours.png",
      "share/doc/pv5suite/examples/plot.c",
  };
  for (const char *p : present) EXPECT_TRUE(file_exists(g_prefix + "/" + p)) << p;
  // pydoc writes the Python reference by loading the package, and with it
  // the library: a sanitized tree has none.
  if (PYTHON_LOADS_LIBRARY) {
    EXPECT_TRUE(file_exists(g_prefix + "/share/doc/pv5suite/pv5-python.txt"));
  }
  // Nothing of the tests, the benchmarks or the demo tools.
  RunResult r = run_shell("cd '" + g_prefix + "' && find . -type f -o -type l");
  std::istringstream files(r.out);
  for (std::string f; std::getline(files, f);) {
    for (const char *absent : {"xgrab", "xsendclose", "mkraster", "bench", "_test", "gtest"})
      EXPECT_EQ(f.find(absent), std::string::npos) << f;
  }
}

// Every exported symbol is a pv5c_ function declared in the headers, and
// every function they declare is exported.
TEST_F(Installed, SharedLibraryExportsExactlyTheHeadersApi) {
  std::string lib = g_prefix + "/lib/libpv5client.so";
  RunResult nm = run_shell("nm -D --defined-only '" + lib + "'");
  ASSERT_EQ(nm.exit_code, 0) << nm.err;
  std::set<std::string> exported;
  std::istringstream lines(nm.out);
  for (std::string l; std::getline(lines, l);) {
    std::string name = l.substr(l.rfind(' ') + 1);
    if (name.empty() || l.find(" T ") == std::string::npos) {
      EXPECT_TRUE(name.empty() || name.rfind("pv5c_", 0) == 0) << l;
      continue;
    }
    exported.insert(name);
  }
  std::stringstream ss;
  for (const char *name : {"/include/pv5client.h", "/include/pv5axes.h"}) {
    std::ifstream h(g_prefix + name);
    ss << h.rdbuf();
  }
  std::string header = ss.str();
  // A declaration is a line that starts with a word and names a pv5c_
  // function; each must be marked PV5C_API, or the shared library hides it.
  std::set<std::string> declared;
  std::istringstream hl(header);
  for (std::string l; std::getline(hl, l);) {
    if (l.empty() || !isalpha((unsigned char)l[0]) || l.rfind("typedef", 0) == 0) continue;
    size_t name = l.find("pv5c_"), paren = l.find('(');
    if (name == std::string::npos || paren == std::string::npos || paren < name) continue;
    size_t end = name;
    while (end < l.size() && (isalnum((unsigned char)l[end]) || l[end] == '_')) end++;
    if (end != paren) continue;
    EXPECT_EQ(l.rfind("PV5C_API ", 0), 0u) << "not exported: " << l;
    declared.insert(l.substr(name, end - name));
  }
  EXPECT_FALSE(declared.empty());
  EXPECT_EQ(exported, declared);

  RunResult so = run_shell("objdump -p '" + lib + "' | grep SONAME");
  EXPECT_NE(so.out.find("libpv5client.so.1\n"), std::string::npos) << so.out;
}

TEST_F(Installed, ProgramsAnswerHelpAndVersion) {
  for (std::string prog : {"pv5", "pv5ctl", "pixmill"}) {
    std::string bin = "'" + g_prefix + "/bin/" + prog + "'";
    RunResult help = run_shell(bin + " --help");
    EXPECT_EQ(help.exit_code, 0) << prog;
    EXPECT_EQ(help.out.rfind("usage: " + prog + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "") << prog;
    RunResult version = run_shell(bin + " --version");
    EXPECT_EQ(version.exit_code, 0) << prog;
    EXPECT_EQ(version.out, prog + " " PV5_VERSION "\n");
    EXPECT_EQ(version.err, "") << prog;
  }
}

// One version, project()'s, wherever a version is said: the programs (see
// above), the man pages, pkg-config, the Python package and its reference.
TEST_F(Installed, EveryPartSaysTheOneVersion) {
  for (std::string page : {"man1/pv5.1", "man1/pv5ctl.1", "man1/pixmill.1", "man3/pv5client.3"}) {
    std::string text = read_file(g_prefix + "/share/man/" + page);
    std::string first = text.substr(0, text.find('\n'));
    EXPECT_NE(first.find("\"pv5suite " PV5_VERSION "\""), std::string::npos)
        << page << ": " << first;
  }
  RunResult pc = run_shell(user_env() + "pkg-config --modversion pv5client");
  EXPECT_EQ(pc.out, PV5_VERSION "\n") << pc.err;
  if (!PYTHON_LOADS_LIBRARY) return;
  std::string ref = read_file(g_prefix + "/share/doc/pv5suite/pv5-python.txt");
  EXPECT_EQ(ref.rfind("The Python package pv5, version " PV5_VERSION "\n", 0), 0u)
      << ref.substr(0, 80);
  EXPECT_NE(ref.find("class Server"), std::string::npos);
  EXPECT_EQ(ref.find(SOURCE_DIR), std::string::npos) << "the build's folders in the reference";
  RunResult py = run_shell("cd / && PYTHONPATH='" + g_prefix +
                           "/" PV5_PYTHON_SITEDIR "' '" PV5_PYTHON
                           "' -c 'import pv5; print(pv5.__version__)'");
  EXPECT_EQ(py.out, PV5_VERSION "\n") << py.err;
}

TEST_F(Installed, ManPagesRenderWithoutWarnings) {
  if (!file_exists("/usr/bin/man")) GTEST_SKIP() << "man is not installed";
  for (std::string page : {"man1/pv5.1", "man1/pv5ctl.1", "man1/pixmill.1", "man3/pv5client.3"}) {
    RunResult r = run_shell("MANWIDTH=80 MAN_KEEP_FORMATTING=0 man --warnings -l '" + g_prefix +
                            "/share/man/" + page + "'");
    EXPECT_EQ(r.exit_code, 0) << page;
    EXPECT_GT(r.out.size(), 500u) << page;
    EXPECT_EQ(r.err, "") << page;
  }
}

// What the example draws, read back from its snapshot: the window is 640 x
// 473 pixels on the default 1280-pixel headless display; plot coordinates
// are multiples of the content width, y up.
void check_snapshot(const std::string &png) {
  cairo_surface_t *s = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << png;
  int w = cairo_image_surface_get_width(s), hgt = cairo_image_surface_get_height(s);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(hgt, 473);
  const unsigned char *d = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  auto rgb = [&](float x, float y) {
    int px = int(x * w), py = hgt - 1 - int(y * w);
    uint32_t v;
    memcpy(&v, d + py * stride + px * 4, 4);
    return v & 0xffffff;
  };
  auto near = [](uint32_t got, uint32_t want) {
    for (int sh8 = 0; sh8 < 24; sh8 += 8) {
      int a = int((got >> sh8) & 255), b = int((want >> sh8) & 255);
      if (abs(a - b) > 24) return false;
    }
    return true;
  };
  struct Probe {
    const char *what;
    float x, y;
    uint32_t rgb;
  } probes[] = {
      {"white background", 0.03f, 0.03f, 0xffffff},
      {"light orange area", 0.392f, 0.10f, 0xffd98c},
      {"blue mark at the cursor answer", 0.30f, 0.30f, 0x1a4dcc},
      {"dark blue raster corner", 0.67f, 0.09f, 0x1a1a99},
      {"yellow raster corner", 0.94f, 0.62f, 0xffe633},
  };
  for (const Probe &p : probes)
    EXPECT_TRUE(near(rgb(p.x, p.y), p.rgb)) << p.what << ": " << std::hex << rgb(p.x, p.y);
  int red = 0;
  for (int y = 0; y < hgt; y++)
    for (int x = 0; x < w; x++) {
      uint32_t v;
      memcpy(&v, d + y * stride + x * 4, 4);
      red += ((v >> 16) & 255) > 180 && ((v >> 8) & 255) < 60 && (v & 255) < 60;
    }
  EXPECT_GT(red, 1000) << "the red curve";
  cairo_surface_destroy(s);
}

// Copies the installed examples to dir, builds them with build_cmd and runs
// the result headless.
void build_and_run(const std::string &dir, const std::string &build_cmd,
                   const std::string &program) {
  RunResult cp = run_shell("cp -r '" + g_prefix + "/share/doc/pv5suite/examples' '" + dir + "'");
  ASSERT_EQ(cp.exit_code, 0) << cp.err;
  RunResult b = run_shell("cd '" + dir + "' && " + user_env() + build_cmd, kShellMs);
  ASSERT_EQ(b.exit_code, 0) << b.out << b.err;
  RunResult r = run_shell("cd '" + dir + "' && " + user_env() + program + " --headless out");
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "cursor: x 0.300 y 0.300 key 'q'\n");
  check_snapshot(dir + "/out/window1.png");
}

// $PV5_SERVER comes before the installed pv5 and PATH, for the library and
// for pv5ctl (which otherwise runs the pv5 beside it); an explicit server
// comes before $PV5_SERVER.
TEST_F(Installed, ServerNamedByEnvironmentComesFirst) {
  std::string ctl = "'" + g_prefix + "/bin/pv5ctl' --headless - </dev/null";
  RunResult r = run_shell("PV5_SERVER=/nonexistent/pv5 " + ctl);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, "pv5ctl: cannot run /nonexistent/pv5: No such file or directory\n");
  r = run_shell("PV5_SERVER=/nonexistent/pv5 " + ctl + " --server '" + g_prefix + "/bin/pv5'");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = run_shell("env -u PV5_SERVER " + ctl);
  EXPECT_EQ(r.exit_code, 0) << r.err;
}

// The static library from a C project: its C++ runtime and libm come from
// pkg-config --static and from the CMake target, and the program carries
// the library in itself.
void expect_static(const std::string &program) {
  RunResult ldd = run_shell("ldd '" + program + "'");
  EXPECT_EQ(ldd.exit_code, 0) << ldd.err;
  EXPECT_EQ(ldd.out.find("libpv5client"), std::string::npos) << ldd.out;
}

TEST_F(Installed, StaticLibraryLinkedWithPkgConfigDrawsHeadless) {
  std::string dir = g_work->file("make-static");
  build_and_run(dir, "make plot-static CFLAGS='-O2 -Wall -Wextra -Werror " EXAMPLE_CFLAGS "'",
                "./plot-static");
  expect_static(dir + "/plot-static");
}

TEST_F(Installed, StaticLibraryLinkedWithFindPackageDrawsHeadless) {
  std::string dir = g_work->file("cmake-static");
  build_and_run(dir,
                "'" CMAKE_BIN "' -S . -B build -DPV5_STATIC=ON -DCMAKE_PREFIX_PATH='" + g_prefix +
                    "' -DCMAKE_C_FLAGS='" EXAMPLE_CFLAGS "' >/dev/null && '" CMAKE_BIN
                    "' --build build",
                "build/plot");
  expect_static(dir + "/build/plot");
}

TEST_F(Installed, ExampleBuiltWithPkgConfigDrawsHeadless) {
  build_and_run(g_work->file("make"), "make CFLAGS='-O2 -Wall -Wextra -Werror " EXAMPLE_CFLAGS "'",
                "./plot");
}

TEST_F(Installed, ExampleBuiltWithFindPackageDrawsHeadless) {
  build_and_run(g_work->file("cmake"),
                "'" CMAKE_BIN "' -S . -B build -DCMAKE_PREFIX_PATH='" + g_prefix +
                    "' -DCMAKE_C_FLAGS='" EXAMPLE_CFLAGS "' >/dev/null && '" CMAKE_BIN
                    "' --build build",
                "build/plot");
}

// The Python package from outside any checkout, asked which library it
// loaded and which server runs; PV5_LIBRARY and PV5_SERVER unset.
std::string python_check(const std::string &python, const std::string &env) {
  std::string script = g_work->file("check.py");
  EXPECT_TRUE(write_file(script,
                         "import os, pv5, pv5._lib as l\n"
                         "s = pv5.Server(headless=True)\n"
                         "print(l.library_path())\n"
                         "print(os.readlink('/proc/%d/exe' % s.pid))\n"
                         "s.close()\n"));
  RunResult r = run_shell("cd '" + g_work->path + "' && env -u PV5_LIBRARY -u PV5_SERVER " + env +
                          " '" + python + "' check.py");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return r.out;
}

// Installed with the tree, the package knows the prefix's library and
// server, whatever else is on the machine.
TEST_F(Installed, PythonPackageRunsThePrefixsLibraryAndServer) {
  std::string site = g_prefix + "/" PV5_PYTHON_SITEDIR;
  ASSERT_TRUE(file_exists(site + "/pv5/__init__.py"));
  ASSERT_TRUE(file_exists(site + "/pv5/_installed.py"));
  if (!PYTHON_LOADS_LIBRARY) GTEST_SKIP() << "a sanitized library cannot be loaded into Python";
  EXPECT_EQ(python_check(PV5_PYTHON, "PYTHONPATH='" + site + "'"),
            g_prefix + "/lib/libpv5client.so\n" + g_prefix + "/bin/pv5\n");
}

// A folder holding a pv5 that must never run: it writes `ran` beside
// itself and fails.  Put first in PATH, it would win over any other pv5 in
// PATH, as a /usr/local/bin/pv5 left from another install would.
std::string fake_pv5_folder(const std::string &dir) {
  EXPECT_EQ(run_shell("mkdir -p '" + dir + "'").exit_code, 0);
  EXPECT_TRUE(
      write_file(dir + "/pv5", "#!/bin/sh\necho ran > \"$(dirname \"$0\")/ran\"\nexit 1\n"));
  EXPECT_EQ(run_shell("chmod +x '" + dir + "/pv5'").exit_code, 0);
  return dir;
}

// The shared-library example built against prefix, then run with nothing
// of the user's environment (env -i), PATH only naming the fake pv5:
// the library runs the pv5 installed beside it.
void run_bare(const std::string &prefix, const std::string &dir, const std::string &fake) {
  RunResult cp = run_shell("cp -r '" + prefix + "/share/doc/pv5suite/examples' '" + dir + "'");
  ASSERT_EQ(cp.exit_code, 0) << cp.err;
  RunResult b = run_shell("cd '" + dir + "' && PKG_CONFIG_PATH='" + prefix +
                              "/lib/pkgconfig' make CFLAGS='-O2 " EXAMPLE_CFLAGS "'",
                          kShellMs);
  ASSERT_EQ(b.exit_code, 0) << b.out << b.err;
  for (std::string path : {"PATH='" + fake + "' ", std::string()}) {
    SCOPED_TRACE(path.empty() ? "no PATH" : path);
    RunResult r =
        run_shell("cd '" + dir + "' && rm -rf out && env -i " + path + "./plot --headless out");
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    check_snapshot(dir + "/out/window1.png");
  }
  EXPECT_FALSE(file_exists(fake + "/ran")) << "the pv5 in PATH ran";
}

// The Python package of prefix under env -i: the library and the server
// it runs are the prefix's.
void expect_python_bare(const std::string &prefix, const std::string &fake) {
  if (!PYTHON_LOADS_LIBRARY) return;
  std::string site = prefix + "/" PV5_PYTHON_SITEDIR;
  EXPECT_EQ(python_check(PV5_PYTHON, "-i PATH='" + fake + "' PYTHONPATH='" + site + "'"),
            prefix + "/lib/libpv5client.so\n" + prefix + "/bin/pv5\n");
  EXPECT_FALSE(file_exists(fake + "/ran")) << "the pv5 in PATH ran";
}

TEST_F(Installed, WithoutTheUsersEnvironmentThePrefixsServerRuns) {
  std::string fake = fake_pv5_folder(g_work->file("fake"));
  run_bare(g_prefix, g_work->file("bare"), fake);
  expect_python_bare(g_prefix, fake);
}

// The whole prefix moved elsewhere: nothing in it names the old place, so
// the C example and Python still run its server; without that server, the
// error says every place the library looked.
TEST_F(Installed, MovedPrefixRunsItsOwnServer) {
  std::string moved = g_work->file("moved");
  ASSERT_EQ(run_shell("mv '" + g_prefix + "' '" + moved + "'").exit_code, 0);
  std::string fake = fake_pv5_folder(g_work->file("fake-moved"));
  run_bare(moved, g_work->file("bare-moved"), fake);
  expect_python_bare(moved, fake);

  ASSERT_EQ(run_shell("mv '" + moved + "/bin/pv5' '" + moved + "/pv5.away'").exit_code, 0);
  RunResult r = run_shell("cd '" + g_work->file("bare-moved") + "' && env -i PATH='" + fake +
                          "/none' ./plot --headless out");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(
      r.err.find("plot: start: pv5 not found; set PV5_SERVER to its path (looked for " + moved +
                 "/lib/pv5, " + moved + "/lib/../bin/pv5, pv5 in PATH (" + fake + "/none))"),
      std::string::npos)
      << r.err;
  run_shell("mv '" + moved + "/pv5.away' '" + moved + "/bin/pv5'");
  ASSERT_EQ(run_shell("mv '" + moved + "' '" + g_prefix + "'").exit_code, 0);
}

// pip-installed into a venv from the checkout: with the prefix's bin on
// PATH, the prefix's library and server come before the checkout's build.
TEST_F(Installed, PipInstalledPackageFindsThePv5OnPath) {
  if (!PYTHON_LOADS_LIBRARY) GTEST_SKIP() << "a sanitized library cannot be loaded into Python";
  std::string venv = g_work->file("venv");
  RunResult r =
      run_shell("'" PV5_PYTHON "' -m venv --system-site-packages '" + venv + "'", kShellMs);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = run_shell("'" + venv +
                    "/bin/python' -m pip install -q --no-index --no-build-isolation '" SOURCE_DIR
                    "/python'",
                kShellMs);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(python_check(venv + "/bin/python", "PATH='" + g_prefix + "/bin':\"$PATH\""),
            g_prefix + "/lib/libpv5client.so\n" + g_prefix + "/bin/pv5\n");
  // pip's version is the tree's too.
  r = run_shell("cd / && '" + venv + "/bin/python' -m pip show pv5");
  EXPECT_NE(r.out.find("\nVersion: " PV5_VERSION "\n"), std::string::npos) << r.out;
  r = run_shell("cd / && '" + venv + "/bin/python' -c 'import pv5; print(pv5.__version__)'");
  EXPECT_EQ(r.out, PV5_VERSION "\n") << r.err;
}

}  // namespace
