#pragma once

#include <qcoro/qcorotask.h>
#include <functional>

// Registers the goods board by name; the home screen, the receipt and the sales history open it.
// `envoiBiens` sends the branch's goods to the server after each change of a good.
void raccorderLocation(std::function<QCoro::Task<bool>()> envoiBiens);
