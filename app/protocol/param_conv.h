// Conversions between a parameter's raw word, the real value the user sees and
// the position of an on-screen control.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

double raw_to_real(int kind, uint16_t raw);
uint16_t real_to_raw(int kind, double real);

// Real value of step count n of the kind (n / scale; the gate ratio for kind 8).
double step_to_real(int kind, int n);
// Index 0..5 of a gate ratio (2, 4, 6, 8, 16, 32).
int ratio_index(double ratio);

// Real values at the equally spaced positions of a non-linear control; nullptr
// (and n = 0) for kinds that move linearly.
const double *position_table(int kind, int *n);
// The nearest table position to a real value; ties go up.
int position_index(const double *table, int n, double v);

// Control position 0..100 of a raw word.
int raw_to_percent(int kind, uint16_t raw);

double id_real(param_id id);
int id_step_index(param_id id);
int id_percent(param_id id);
