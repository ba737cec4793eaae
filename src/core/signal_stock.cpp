/*
 * Increments before emitting, so slots calling valeur() read the number they receive.
 */
#include "core/signal_stock.h"

SignalStock& SignalStock::instance() {
  static SignalStock signal;
  return signal;
}

void SignalStock::lever() { Q_EMIT change(++_valeur); }
