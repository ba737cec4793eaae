#pragma once

#include <qcoro/qcorotask.h>

// Registers the transport registers' screens by name; the transport home opens them.
void raccorderTransport();

// The goods board's send of the branch's goods, for the rental sector's hook.
QCoro::Task<bool> envoiBiensTransport();
