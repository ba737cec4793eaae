/*
 * Answers permission questions through a replaceable set of platform callbacks, with granting
 * defaults for the missing ones. A request first reads the status, and only one that is not
 * granted joins a queue, waits for the request before it, then asks the system. The queue is a
 * single shared future that stands for the end of the latest request. Errors derived from
 * std::exception are logged and end as a status.
 */
#include "core/autorisations.h"

#include <qcoro/qcorofuture.h>

#include <QDebug>
#include <QFuture>
#include <QPromise>
#include <memory>
#include <optional>

#include "core/erreur.h"

namespace {
QCoro::Task<StatutAutorisation> accordeeSurCePoste(Permission) { co_return StatutAutorisation::Accordee; }

PlateformeAutorisations& plateformeAutorisations() {
  static PlateformeAutorisations p;
  return p;
}

// Fills the gaps in a copy, so the registered platform keeps its empty members, and a request in
// progress keeps the callbacks it started with even if setPlateforme is called meanwhile.
PlateformeAutorisations plateformeComplete() {
  PlateformeAutorisations p = plateformeAutorisations();
  if (!p.lire) p.lire = &accordeeSurCePoste;
  if (!p.demander) p.demander = &accordeeSurCePoste;
  if (!p.ouvrirReglages) p.ouvrirReglages = [] {};  // nothing is ever refused here
  return p;
}

// The end of the queue of requests: the last request's marker, finished when it has ended.
QFuture<void>& fileAutorisations() {
  static QFuture<void> fin = QtFuture::makeReadyFuture();
  return fin;
}

// The text in debut must end with an opening parenthesis; the closing one is added here.
void journalAutorisations(const QString& debut, const QString& erreur) {
  qInfo().noquote() << debut + erreur + QStringLiteral(")");
}

// The status, or nothing when it could not be read (the error is logged).
QCoro::Task<std::optional<StatutAutorisation>> lireStatut(PlateformeAutorisations p, Permission permission,
                                                          QString journalSiEchec) {
  QString erreur;
  try {
    co_return co_await p.lire(permission);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  if (!journalSiEchec.isEmpty()) journalAutorisations(journalSiEchec, erreur);
  co_return std::nullopt;
}
}  // namespace

QCoro::Task<StatutAutorisation> Autorisations::demander(Permission permission) {
  const PlateformeAutorisations p = plateformeComplete();
  const std::optional<StatutAutorisation> statut =
      co_await lireStatut(p, permission, QStringLiteral("Autorisations : état indéterminé ("));
  if (!statut) co_return StatutAutorisation::Refusee;
  if (*statut == StatutAutorisation::Accordee) co_return *statut;

  auto marqueur = std::make_shared<QPromise<void>>();
  marqueur->start();
  // Taking the previous marker and leaving one's own happens without a suspension in between, so
  // arrival order is kept: with A, B and C, B waits for A's marker and C for B's. The first
  // request finds a future that is already finished.
  QFuture<void> precedent = std::exchange(fileAutorisations(), marqueur->future());
  co_await precedent;

  std::optional<StatutAutorisation> resultat;
  QString erreur;
  try {
    resultat = co_await p.demander(permission);
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // The fallback read stands outside the catch block because C++ forbids co_await inside a
  // handler. Its empty label keeps a second failure out of the log.
  if (!resultat) {
    journalAutorisations(QStringLiteral("Autorisations : demande refusée par le greffon ("), erreur);
    resultat = co_await lireStatut(p, permission, {});
  }
  // Releases the next request in the queue; it must be reached after the fallback read as well, or
  // those waiting would stay suspended.
  marqueur->finish();
  co_return resultat.value_or(StatutAutorisation::Refusee);
}

// Only Accordee counts: Limitee and Provisoire give false.
QCoro::Task<bool> Autorisations::accordee(Permission permission) {
  co_return co_await demander(permission) == StatutAutorisation::Accordee;
}

void Autorisations::ouvrirReglagesApplication() { plateformeComplete().ouvrirReglages(); }

QCoro::Task<bool> Autorisations::accesFichiers() {
  const bool stockageAccorde = co_await accordee(Permission::Stockage);
  if (stockageAccorde) co_return true;
  const bool photosAccordees = co_await accordee(Permission::Photos);
  if (photosAccordees) co_return true;
  const StatutAutorisation stockage = co_await demander(Permission::Stockage);
  const StatutAutorisation photos = co_await demander(Permission::Photos);
  if (stockage == StatutAutorisation::RefuseeDefinitivement ||
      photos == StatutAutorisation::RefuseeDefinitivement)
    ouvrirReglagesApplication();
  co_return false;
}

void Autorisations::setPlateforme(PlateformeAutorisations plateforme) {
  plateformeAutorisations() = std::move(plateforme);
}
