/*
 * Turns the engine's badge and banner flags into widgets of the root overlay. The engine's signals
 * lead to suivreBadgeImport and suivreBandeauImport, which create the widget when the flag is set
 * and none is there, and remove it when the flag drops. raccorder makes these connections and
 * fills the engine's hooks.
 */
#include "sync/import_surcouche.h"

#include <QPointer>
#include <QTime>

#include "core/taches.h"
#include "sync/auto_sync_service.h"
#include "sync/feuille_import_initial.h"
#include "sync/import_badge.h"
#include "sync/import_progress_banner.h"
#include "ui/navigateur.h"
#include "ui/surcouche.h"

namespace {
// These clear themselves if the widget is destroyed elsewhere, so the next signal can create
// another.
QPointer<ImportBadge> badgeCourant;
QPointer<ImportProgressBanner> bandeauCourant;

void retirerEntreeImport(QWidget* entree) {
  if (!entree) return;
  if (Surcouche* s = Surcouche::racine(); s && s->contient(entree))
    s->retirer(entree);
  else
    entree->deleteLater();
}

void suivreBadgeImport() {
  AutoSyncService& moteur = AutoSyncService::instance();
  if (!moteur.badgeImport()) {
    retirerEntreeImport(badgeCourant);
    badgeCourant = nullptr;
    return;
  }
  Surcouche* s = Surcouche::racine();
  // One badge at a time. Without an overlay or a host widget nothing is created, and a later
  // signal tries again.
  if (badgeCourant || !s || !s->hote()) return;
  badgeCourant = new ImportBadge(
      [] {
        lancerTache(AutoSyncService::instance().ouvrirFeuilleImportInitial(),
                    QStringLiteral("[AutoSync/import] offre"));
      },
      s->hote());
  s->inserer(badgeCourant, Surcouche::Place::Libre);
}

void suivreBandeauImport() {
  if (!AutoSyncService::instance().bandeauImport()) {
    retirerEntreeImport(bandeauCourant);
    bandeauCourant = nullptr;
    return;
  }
  Surcouche* s = Surcouche::racine();
  if (bandeauCourant || !s || !s->hote()) return;
  bandeauCourant = new ImportProgressBanner(s->hote());
  s->inserer(bandeauCourant, Surcouche::Place::Libre);
  // Read again once inserted, so the pill is placed and raised in its final parent.
  bandeauCourant->_onProgress();
}
QCoro::Task<bool> offreSurFenetreRacine(QString nom) {
  Navigateur* nav = Navigateur::racine();
  if (!nav || !nav->window()) co_return false;
  co_return co_await FeuilleImportInitial::demander(nav->window(), nom);
}
}  // namespace

namespace surcoucheImport {
ImportBadge* badge() { return badgeCourant; }
ImportProgressBanner* bandeau() { return bandeauCourant; }

void raccorder() {
  AutoSyncService& moteur = AutoSyncService::instance();
  static bool relie = false;
  // The signals are connected once however often raccorder is called; a second connection would
  // run each handler twice. The hooks below are simply set again.
  if (!relie) {
    relie = true;
    QObject::connect(&moteur, &AutoSyncService::badgeImportChange, &moteur, [] { suivreBadgeImport(); });
    QObject::connect(&moteur, &AutoSyncService::badgeImportDemande, &moteur, [] { suivreBadgeImport(); });
    QObject::connect(&moteur, &AutoSyncService::bandeauImportChange, &moteur, [] { suivreBandeauImport(); });
    // A banner asked for before the first window came takes its place at the next step.
    QObject::connect(&moteur, &AutoSyncService::importProgressChange, &moteur, [] {
      if (!bandeauCourant) suivreBandeauImport();
    });
  }
  AutoSyncService::Crochets& c = moteur.crochets();
  c.offreImportInitial = &offreSurFenetreRacine;
  // Both dates become midnight at the start of their day, the end date too.
  c.importerManuel = [](QDate debut, QDate fin) {
    lancerTache(AutoSyncService::instance().importerManuel(QDateTime(debut, QTime(0, 0)),
                                                           QDateTime(fin, QTime(0, 0))),
                QStringLiteral("[AutoSync/import] import manuel"));
  };
}
}  // namespace surcoucheImport
