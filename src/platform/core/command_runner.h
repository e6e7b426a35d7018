// Inside the platform: the program that run_command is waiting for, so that ending the
// program (the window closed mid-sound) can stop it first.
#pragma once

void stop_running_command();
