// The title word and the key prompt that follows the letter parade.
#pragma once

void title_screen();  // draws "LETTRINO" over the parade, then runs key_prompt
void key_prompt();    // shows the prompt, waits for a key, erases it; ESC ends the program
