/*
 * Opens the shop, the assistance request, the team page and the usage guide from the navigator of
 * the widget that asks. The first three share one coroutine, which pushes a named page and then
 * waits on the widget pushed; the guide goes through its own opener once a sector is chosen.
 */
#include "guide/liens_meruva.h"

#include <QPointer>
#include <QWidget>

#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "guide/guide_meruva_vue.h"
#include "ui/navigateur.h"

namespace {

// The parameters are taken by value because the coroutine's frame must keep them across the wait;
// the QPointer reads null once the screen is destroyed.
QCoro::Task<> pousserEtAttendreLien(QPointer<QWidget> ecran, QString page, QVariantMap args) {
  Navigateur* nav = ecran ? Navigateur::de(ecran) : nullptr;
  if (!nav) co_return;
  QPointer<QWidget> ouverte = nav->push(page, args);
  if (!ouverte) co_return;
  co_await attendreTantQueVit(ouverte.data(), std::chrono::milliseconds(-1));
}

}  // namespace

namespace LiensMeruva {

QUrl adresseBoutique() {
  const QUrl serveur(ServeurClient::adresseBase());
  // Scheme, host and port stay. A base path such as /api is dropped, not prefixed to the shop's
  // path, and credentials in the base do not reach the page.
  QUrl u =
      serveur.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
  u.setPath(QStringLiteral("/boutique/"));
  u.setQuery(QStringLiteral("site=meruva-appli"));
  return u;
}

QCoro::Task<> ouvrir(QWidget* ecran) {
  QVariantMap args;
  args.insert(QStringLiteral("url"), adresseBoutique().toString());
  return pousserEtAttendreLien(ecran, QStringLiteral("MyInAppWebView"), args);
}

QCoro::Task<> ouvrirDemande(QWidget* ecran) {
  return pousserEtAttendreLien(ecran, QStringLiteral("DemandeAssistanceScreen"), {});
}

QCoro::Task<> ouvrirEquipe(QWidget* ecran) {
  return pousserEtAttendreLien(ecran, QStringLiteral("NotreEquipeScreen"), {});
}

QCoro::Task<> ouvrirManuel(QWidget* ecran, QString secteur) {
  QPointer<QWidget> garde(ecran);
  // Spaces alone count as no sector; any other text is passed on as given, untrimmed.
  QString choisi = secteur.trimmed().isEmpty() ? QString() : secteur;
  if (choisi.isEmpty()) choisi = PreferencesStore::instance().texte(QStringLiteral("secteur"));
  if (!garde) co_return;
  co_await ouvrirGuideMeruva(garde.data(), choisi);
}

}  // namespace LiensMeruva
