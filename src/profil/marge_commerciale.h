#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Repricing of a branch's whole catalogue: every live product gets pv = pa + margin % of pa, and
// its stock value at that price. Local database only; the rows leave with the next sync pass.
namespace margeCommerciale {

constexpr int kTailleLot = 100;
constexpr int kPauseMs = 10;

// The margin in the typed text: the first number in it, a decimal comma read as a point. Nothing,
// with the message to show in `erreur`, when it is empty, holds no number or is not above 0 (a
// minus sign before the number included).
std::optional<double> lire(const QString& texte, QString* erreur);

// The typed password, as typed, matches a user of role "Admin" of this device.
bool motDePasseAdminValide(const QString& motDePasse);

struct Resultat {
  int lues = 0;          // live rows of the branch
  int produits = 0;      // rows repriced
  int transactions = 0;  // chunks committed
  int pauses = 0;
  QList<qint64> dureesNs;  // each chunk's transaction
  qint64 pausesNs = 0;     // the waits between chunks, as long as the event loop made them
};

// Throws on a database failure; the chunks committed before it keep their prices.
QCoro::Task<Resultat> appliquer(double marge, QString idm, QString idsuc);

}  // namespace margeCommerciale
