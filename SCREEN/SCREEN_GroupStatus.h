#ifndef SCREEN_GROUPSTATUS_H
#define SCREEN_GROUPSTATUS_H

// A screen auxiliary group status (ENUM_SCREENGROUP_STATUS) puts the group's up
// buffer on program for 1 "AT_UP", 3 "EFFECT_FROM_UP" and 5 "COPY_FROM_UP"
// (the bits of mask 42), its down buffer for every other value.
inline bool SCREEN_StatusIsUpSide(int Status)
{
    return Status >= 0 && Status <= 5 && ((42 >> Status) & 1) != 0;
}

#endif
