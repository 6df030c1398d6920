/* The physics library's sine, cosine and arc cosine are the game's portable ones.
 *
 * Bullet turns bodies and limits its joints with the C library's float functions (btSin,
 * btCos and btAcos call sinf, cosf and acosf). The desktop's and the browser's C libraries
 * round some of their results differently in the last bit, and a joint or a turning body then
 * pushes a critter differently, so a level played the same way would end differently. These
 * definitions take the place of the C library's in the game's program (the program's own
 * definitions come first for the libraries it loads, and a static link takes no second one),
 * so Bullet, and anything else in the program that calls them, computes the same bits on
 * every build. */

float CrittersPortableSin(float x);
float CrittersPortableCos(float x);
float CrittersPortableAcos(float x);

float sinf(float x) { return CrittersPortableSin(x); }

float cosf(float x) { return CrittersPortableCos(x); }

/* A compiler may join sinf(x) and cosf(x) into one call of this. */
void sincosf(float x, float* s, float* c) {
  *s = CrittersPortableSin(x);
  *c = CrittersPortableCos(x);
}

float acosf(float x) { return CrittersPortableAcos(x); }
