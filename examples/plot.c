/* plot: a small pv5 client in C.
 *
 * Starts a pv5 server through the client library, opens one plot window and
 * draws a filled area, a curve over it, a frame and a false-colour raster,
 * then asks the user to point at the plot with the graphic cursor and marks
 * the answer with a small blue square.
 *
 *   plot                    on the X display: point, then press a key
 *   plot --headless DIR     no display: snapshots in DIR/window1.png, and the
 *                           cursor is answered by a scripted user
 *
 * Build: cc plot.c $(pkg-config --cflags --libs pv5client)
 * The records, units and replies are described in pv5client(3) and in
 * docs/protocol.md.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pv5client.h>

/* Window 1, as fractions of the display width: top, left, right, bottom. */
#define TOP 0.05f
#define LEFT 0.05f
#define RIGHT 0.55f
#define BOTTOM 0.42f

/* Where the scripted user points, in plot coordinates. */
#define POINT_X 0.30f
#define POINT_Y 0.30f

static int check(pv5c *h, int rc, const char *what) {
  if (rc != PV5C_OK) fprintf(stderr, "plot: %s: %s\n", what, pv5c_error(h));
  return rc == PV5C_OK;
}

/* In headless mode the user is a script: pv5 reads simulated actions from a
 * FIFO given as --input.  Written only once the cursor command has been
 * sent, so the key answers the cursor and is not taken before it. */
static int scripted_user(const char *fifo, float display_w) {
  /* Global pixels, y down: where the plot point (POINT_X, POINT_Y) lies. */
  float content_w = (float)((int)(display_w * RIGHT) - (int)(display_w * LEFT));
  int gx = (int)(display_w * LEFT) + (int)(POINT_X * content_w + 0.5f);
  int gy = (int)(display_w * BOTTOM) - (int)(POINT_Y * content_w + 0.5f);
  char actions[64];
  int n = snprintf(actions, sizeof actions, "pointer %d %d\nkey q\n", gx, gy);
  int fd = open(fifo, O_WRONLY);
  if (fd < 0) return 0;
  int ok = write(fd, actions, (size_t)n) == n;
  close(fd);
  return ok;
}

int main(int argc, char **argv) {
  const char *dir = NULL;
  if (argc == 3 && strcmp(argv[1], "--headless") == 0) {
    dir = argv[2];
  } else if (argc != 1) {
    fprintf(stderr, "usage: plot [--headless DIR]\n");
    return 2;
  }

  pv5c_options o;
  pv5c_options_init(&o);
  char fifo[4096] = "";
  if (dir) {
    if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
      fprintf(stderr, "plot: cannot make %s: %s\n", dir, strerror(errno));
      return 1;
    }
    snprintf(fifo, sizeof fifo, "%s/input", dir);
    unlink(fifo);
    if (mkfifo(fifo, 0600) != 0) {
      fprintf(stderr, "plot: cannot make the FIFO %s: %s\n", fifo, strerror(errno));
      return 1;
    }
    o.headless = 1;
    o.snapshot_dir = dir;
    o.input = fifo;
  }
  o.reply_timeout_ms = -1; /* the cursor waits for the user */

  pv5c *h = pv5c_open();
  if (!h) return 1;
  int ok = check(h, pv5c_start(h, &o), "start");
  float display_w = 0, ratio = 0;
  ok = ok && check(h, pv5c_gd(h, &display_w, &ratio, NULL), "gd");

  /* Window 1 becomes the current window; "er" makes it white. */
  int32_t reply = 0;
  ok = ok && check(h, pv5c_cr(h, 1, TOP, LEFT, RIGHT, BOTTOM, &reply), "cr");
  ok = ok && check(h, pv5c_er(h, 1, NULL), "er");
  float top = 0; /* content height / content width: the y of the top edge */
  ok = ok && check(h, pv5c_gr(h, 1, &top, NULL), "gr");

  /* Line colour table, one (r, g, b) triple a colour. */
  const float rgb[12] = {
      0,     0,    0,     /* 0 black */
      0.85f, 0.1f, 0.1f,  /* 1 red */
      0.1f,  0.3f, 0.85f, /* 2 blue */
      1.0f,  0.8f, 0.55f, /* 3 light orange */
  };
  ok = ok && check(h, pv5c_st_rgb(h, 1, 1, 0, 4, rgb, NULL), "st");

  /* A filled area under a bump, then a sine curve over it, then the frame. */
  enum { N = 101 };
  float x0 = 0.08f, x1 = 0.60f, y0 = 0.08f, y1 = top - 0.08f;
  float ax[N + 2], ay[N + 2], cx[N], cy[N];
  /* Two periods of a sine by rotation (no libm needed): the step is
   * 4 pi / (N - 1). */
  const float cosd = 0.99211470f, sind = 0.12533323f;
  float s = 0, c = 1;
  for (int i = 0; i < N; i++) {
    float t = (float)i / (N - 1), u = (t - 0.6f) / 0.3f;
    float bump = u * u < 1 ? (1 - u * u) * (1 - u * u) : 0;
    ax[i] = cx[i] = x0 + (x1 - x0) * t;
    ay[i] = y0 + 0.25f * bump;
    cy[i] = (y0 + y1) / 2 + 0.18f * s;
    float s1 = s * cosd + c * sind;
    c = c * cosd - s * sind;
    s = s1;
  }
  ax[N] = x1, ay[N] = y0, ax[N + 1] = x0, ay[N + 1] = y0;
  pv5c_poly area = {3, N + 2, ax, ay};
  ok = ok && check(h, pv5c_fi(h, 1, &area, NULL), "fi");

  float fx[5] = {x0, x1, x1, x0, x0}, fy[5] = {y0, y0, y1, y1, y0};
  pv5c_line lines[2] = {
      {N, 4, 1, 1, cx, cy}, /* width 4, solid, red */
      {5, 1, 1, 0, fx, fy}, /* width 1, solid, black */
  };
  ok = ok && check(h, pv5c_dr(h, 2, lines, NULL), "dr");

  /* A false-colour raster right of the plot: a 32 x 32 grid whose values
   * rise from 0 at the lower left to 1 at the upper right, coloured from
   * dark blue (level 0) through white (0.5) to yellow (1). */
  enum { IW = 32, IH = 32 };
  static float z[IW * IH];
  for (int r = 0; r < IH; r++) /* row 0 is the bottom row */
    for (int c = 0; c < IW; c++) z[r * IW + c] = 0.5f * ((float)c / (IW - 1) + (float)r / (IH - 1));
  const float pix[4] = {0.66f, y0, 0.95f, y1}; /* left, bottom, right, top */
  const float ctab[12] = {0, 0.1f, 0.1f, 0.6f, 0.5f, 1, 1, 1, 1, 1, 0.9f, 0.1f};
  ok = ok && check(h, pv5c_grid(h, 1, 0, IW, IH, pix, pix, 3, ctab, z, &reply), "raster");
  if (ok && reply != 0) fprintf(stderr, "plot: the raster was refused (%d)\n", reply);
  ok = ok && check(h, pv5c_fl(h, NULL), "fl");

  /* The graphic cursor: one key answers it. */
  float px = 0, py = 0;
  int32_t key = 0;
  if (ok && dir) {
    ok = check(h, pv5c_cc_send(h, 0, 0, 0), "cc");
    ok = ok && scripted_user(fifo, display_w);
    ok = ok && check(h, pv5c_cc_wait(h, -1, &px, &py, &key, &reply), "cc");
  } else if (ok) {
    printf("point at the plot and press a key\n");
    fflush(stdout);
    ok = check(h, pv5c_cc(h, 0, 0, 0, -1, &px, &py, &key, &reply), "cc");
  }
  if (ok) {
    printf("cursor: x %.3f y %.3f key '%c'\n", px, py, key > 32 && key < 127 ? (char)key : '?');
    float mx[4] = {px - 0.01f, px + 0.01f, px + 0.01f, px - 0.01f};
    float my[4] = {py - 0.01f, py - 0.01f, py + 0.01f, py + 0.01f};
    pv5c_poly mark = {2, 4, mx, my};
    ok = check(h, pv5c_fi(h, 1, &mark, NULL), "fi") && check(h, pv5c_fl(h, NULL), "fl");
  }
  if (ok && !dir) sleep(2);

  pv5c_stopinfo info;
  if (pv5c_running(h) && !check(h, pv5c_stop(h, &info), "stop")) ok = 0;
  pv5c_close(h);
  if (dir) unlink(fifo);
  return ok ? 0 : 1;
}
