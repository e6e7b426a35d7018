#include "lessons/lesson_table.h"

// icon file, letter cue, picture file, word cue. The word's picture and sound share its
// name, except v: its picture is vaccumer.bmp and its sound vaccum.wav.
const lesson_row lesson_table[letter_count] = {
    {"a1.ico", "plany a1.wav", "apple.bmp", "plany apple.wav"},
    {"b1.ico", "plany b1.wav", "ball.bmp", "plany ball.wav"},
    {"c1.ico", "plany c1.wav", "cat.bmp", "plany cat.wav"},
    {"d1.ico", "plany d1.wav", "duck.bmp", "plany duck.wav"},
    {"e1.ico", "plany e1.wav", "elefant.bmp", "plany elefant.wav"},
    {"f1.ico", "plany f1.wav", "fish.bmp", "plany fish.wav"},
    {"g1.ico", "plany g1.wav", "go.bmp", "plany go.wav"},
    {"h1.ico", "plany h1.wav", "house.bmp", "plany house.wav"},
    {"i1.ico", "plany i1.wav", "insect.bmp", "plany insect.wav"},
    {"j1.ico", "plany j1.wav", "jack.bmp", "plany jack.wav"},
    {"k1.ico", "plany k1.wav", "kite.bmp", "plany kite.wav"},
    {"l1.ico", "plany l1.wav", "ladybug.bmp", "plany ladybug.wav"},
    {"m1.ico", "plany m1.wav", "moon.bmp", "plany moon.wav"},
    {"n1.ico", "plany n1.wav", "nine.bmp", "plany nine.wav"},
    {"o1.ico", "plany o1.wav", "owl.bmp", "plany owl.wav"},
    {"p1.ico", "plany p1.wav", "pencil.bmp", "plany pencil.wav"},
    {"q1.ico", "plany q1.wav", "quarter.bmp", "plany quarter.wav"},
    {"r1.ico", "plany r1.wav", "rabbit.bmp", "plany rabbit.wav"},
    {"s1.ico", "plany s1.wav", "scissors.bmp", "plany scissors.wav"},
    {"t1.ico", "plany t1.wav", "turtle.bmp", "plany turtle.wav"},
    {"u1.ico", "plany u1.wav", "umbrella.bmp", "plany umbrella.wav"},
    {"v1.ico", "plany v1.wav", "vaccumer.bmp", "plany vaccum.wav"},
    {"w1.ico", "plany w1.wav", "whale.bmp", "plany whale.wav"},
    {"x1.ico", "plany x1.wav", "xylo.bmp", "plany xylo.wav"},
    {"y1.ico", "plany y1.wav", "yarn.bmp", "plany yarn.wav"},
    {"z1.ico", "plany z1.wav", "zebra.bmp", "plany zebra.wav"},
};
