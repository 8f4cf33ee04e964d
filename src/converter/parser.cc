// Command-line tokens: the arguments are joined into one command string and
// split again at blanks, so an argument holding blanks gives several tokens
// and an empty one none.
#include <stdint.h>
#include <string.h>

#include "converter.h"
#include "filelib.h"
#include "textnum.h"

namespace {

// Set by zargs; every other function here reads these, so zargs must run first, and args must stay
// valid while they are used.
int nargs;
char **args;

}  // namespace

void zargs(const int &argc, char **argv) {
  nargs = argc > 0 ? argc - 1 : 0;
  args = argv;
}

void zgimsg(char *text, const int &len) {
  if (len <= 0) return;
  if (nargs == 0) {
    memset(text, ' ', len);
    return;
  }
  // Positions count from 1, so the argument starting at position p goes to text[p - 1]; the rest
  // of text is blank-padded after each copy.
  int p = 1;
  for (int k = 1;; k++) {
    const char *arg = args[k];
    int room = len - p + 1;
    int n = int(strnlen(arg, room));
    memcpy(text + p - 1, arg, n);
    memset(text + p - 1 + n, ' ', room - n);
    int e = indexb(text, len);
    if (e + 1 <= len) text[e] = ' ';
    if (e + 2 >= len) {
      static const char warning[] = " warning:  command string too long.";
      ulwrite(ulstdout, warning, int(sizeof warning) - 1);
      return;
    }
    if (k == nargs) return;
    p = e + 2;
  }
}

int zcmdlen() {
  // One character per argument character and one blank after each, plus 2 to spare: arguments "in"
  // and "out" need 2 + 3 + 4 = 9.
  int64_t need = 2;
  for (int k = 1; k <= nargs; k++) need += int64_t(strlen(args[k])) + 1;
  return need > INT32_MAX ? INT32_MAX : int(need);
}

int zsplitarg() {
  for (int k = 1; k <= nargs; k++) {
    const char *a = args[k];
    // Leading and trailing blanks make no extra word, so only a blank inside the trimmed argument
    // counts.
    size_t first = strspn(a, " "), n = strlen(a);
    while (n > first && a[n - 1] == ' ') n--;
    if (memchr(a + first, ' ', n - first)) return k;
  }
  return 0;
}

const char *zarg(const int &k) { return k >= 1 && k <= nargs ? args[k] : ""; }

void words(const char *text, const int &len, int *starts, int *lengths, int &count,
           const int &maxtok) {
  int first = 0;
  while (first < len && text[first] == ' ') first++;
  count = 0;
  if (first == len) return;
  bool open = true;
  int start = first;
  for (int i = first; i < len; i++) {
    // A blank or NUL ends the open word; words past maxtok are still counted, so count is the
    // total.
    if (text[i] == ' ' || text[i] == '\0') {
      if (!open) continue;
      if (count < maxtok) {
        starts[count] = start;
        lengths[count] = i - start;
      }
      count++;
      open = false;
    } else if (!open) {
      open = true;
      start = i;
    }
  }
}

void parser(char (*tokens)[ptoklen], int *lengths, int &count, const int &maxtok) {
  char cmd[pcmdlen];
  zgimsg(cmd, pcmdlen);
  // At most 100 words fit into 200 characters.
  int starts[pcmdlen / 2];
  // starts holds only pcmdlen / 2 entries, so at most 100 words are stored whatever maxtok asks.
  int keep = maxtok < pcmdlen / 2 ? maxtok : pcmdlen / 2;
  words(cmd, pcmdlen, starts, lengths, count, keep);
  for (int t = 0; t < count && t < keep; t++) {
    // The token is cut to 32 characters, but lengths keeps the word's full length.
    int n = lengths[t] < ptoklen ? lengths[t] : ptoklen;
    memcpy(tokens[t], cmd + starts[t], n);
    memset(tokens[t] + n, ' ', ptoklen - n);
  }
}
