// Marks a text a person reads for prevod's message catalogue (po/, found by
// xgettext --keyword=N_ --keyword=NP_:1,2); the program that shows the text
// translates it. Both expand to the text(s) themselves.
#pragma once

#define N_(text) text
#define NP_(singular, plural) singular, plural
