/*
 * Builds the shared signal emitter on the first call to `instance`.
 */
#include "impression/signaux_impression.h"

SignauxImpression& SignauxImpression::instance() {
  static SignauxImpression s;
  return s;
}
