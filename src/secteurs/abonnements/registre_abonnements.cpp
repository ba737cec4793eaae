/*
 * Builds the parts that the subscription registers and sheets have in common, and talks to the
 * server for them. The widget helpers assemble pieces of the shared ui library and hand back the
 * labels, layouts and buttons that the caller fills later. The two coroutines post a form and
 * check the answer in the same order: HTTP status, reported failure, then JSON. One returns the
 * answer or throws, while the other merges the records into the local database and tells the user
 * how it went.
 */
#include "secteurs/abonnements/registre_abonnements.h"

#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/api_http.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/preference.h"
#include "sync/pull_commun.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"

namespace registreAbonnements {
QFrame* barre(QWidget* ecran, const QString& titre, QSize logo, const QString& texteLigne,
              const QString& nomLigne, QLabel** ligne, const QString& nomMenu, const QString& pluriel,
              std::function<void()> importer, std::function<void()> exporter) {
  QHBoxLayout* droite = nullptr;
  QFrame* b = barreTitre(ecran, titre, &droite, logo);
  // Opened from the home's menu or above another register: going back means the home itself.
  auto* retour = b->findChild<QToolButton*>(QStringLiteral("retour"));
  // Drops whatever barreTitre connected from this button to the screen; otherwise a click would
  // run that action as well as the one below. The button is looked up by its object name, which
  // has to stay "retour".
  QObject::disconnect(retour, &QToolButton::clicked, ecran, nullptr);
  QObject::connect(retour, &QToolButton::clicked, ecran, [ecran] {
    if (auto* nav = Navigateur::de(ecran)) nav->replace(QStringLiteral("Dashboard"));
  });
  if (auto* t = b->findChild<QLabel*>(QStringLiteral("titreEcran"))) {
    auto* rangee = qobject_cast<QHBoxLayout*>(b->layout());
    // The title's place is noted before it is taken out, so that the column holding the title and
    // its line goes back to the same spot, with the stretch that fills the bar.
    const int i = rangee->indexOf(t);
    rangee->removeWidget(t);
    auto* bloc = disposition::colonne(0);
    bloc->addWidget(t);
    QLabel* l = libelle::simple(texteLigne, b, "discret", nomLigne);
    bloc->addWidget(l);
    rangee->insertLayout(i, bloc, 1);
    if (ligne) *ligne = l;
  }
  auto* menu = boutonMenu(b, nomMenu);
  droite->addWidget(menu);
  // Everything is captured by copy, since the click comes long after this function's parameters
  // are gone.
  QObject::connect(menu, &QToolButton::clicked, ecran, [ecran, menu, nomMenu, pluriel, importer, exporter] {
    auto* m = new QMenu(ecran);
    m->setObjectName(nomMenu + QStringLiteral("Ouvert"));
    // A new menu is made at each click, so each must delete itself on closing or they would pile
    // up under the screen until it goes.
    m->setAttribute(Qt::WA_DeleteOnClose);
    cadreRegistre::echanges(m, pluriel, ecran, importer, exporter);
    // popup returns at once, without waiting for a choice, and the menu opens just under the
    // button's lower left corner.
    m->popup(menu->mapToGlobal(QPoint(0, menu->height())));
  });
  return b;
}

cadreRegistre::Liste liste(QWidget* ecran, const QString& nom, const QString& texte, QLabel** message,
                           const QString& icone) {
  cadreRegistre::Liste l = cadreRegistre::liste(
      ecran,
      [&](QWidget* porteur) {
        auto* vide = new QWidget(porteur);
        vide->setObjectName(nom);
        auto* lv = disposition::colonne(vide, {0, 40, 0, 0});
        if (!icone.isEmpty()) {
          auto* signe = libelle::simple(icone, vide, "discret");
          QFont f = signe->font();
          f.setPixelSize(44);
          signe->setFont(f);
          lv->addWidget(signe, 0, Qt::AlignHCenter);
        }
        QLabel* t = libelle::simple(texte, vide, "discret");
        lv->addWidget(t, 0, Qt::AlignHCenter);
        if (message) *message = t;
        return vide;
      },
      Qt::AlignHCenter);
  l.cartes->setSpacing(8);
  return l;
}

QVBoxLayout* feuille(QDialog* f, QWidget* parent, const QString& nom, const QString& titre, int minimum,
                     QSize taille, int dixiemes, bool coupe) {
  f->setObjectName(nom);
  f->setWindowTitle(titre);
  f->setModal(true);
  f->setMinimumWidth(minimum);
  // The multiplication comes first because these are integers: 8 / 10 alone would give 0. With 8
  // tenths and a least height of 500, a parent 900 high gives 720, and one 500 high gives 500
  // rather than 400. Without a parent no size is set beyond the minimum width.
  if (parent) f->resize(taille.width(), std::max(taille.height(), parent->height() * dixiemes / 10));
  auto* l = new QVBoxLayout(f);
  l->addWidget(coupe ? libelle::enveloppe(titre, f, "titre") : libelle::simple(titre, f, "titre"));
  return l;
}

ListeFeuille listeFeuille(QDialog* f, QVBoxLayout* colonne, const QString& nomListe, const QString& vide,
                          const QString& nomVide, const QString& nomFermer, bool coupe) {
  ListeFeuille r{};
  auto* defile = defilement::zone(f, nomListe);
  auto* porteur = surface::fond(defile, "transparent");
  auto* lp = disposition::colonne(porteur, {0, 4, 0, 4});
  // The cards have a layout of their own above the notice, so adding or clearing them never
  // disturbs the notice or the stretch that keeps everything at the top.
  r.cartes = disposition::colonne(6);
  lp->addLayout(r.cartes);
  r.vide = coupe ? libelle::enveloppe(vide, porteur, "discret") : libelle::simple(vide, porteur, "discret");
  r.vide->setObjectName(nomVide);
  lp->addWidget(r.vide, 0, Qt::AlignHCenter);
  lp->addStretch(1);
  defile->setWidget(porteur);
  colonne->addWidget(defile, 1);
  r.fermer = bouton::simple(QStringLiteral("Fermer"), f, "discret", nomFermer);
  QObject::connect(r.fermer, &QPushButton::clicked, f, &QDialog::reject);
  colonne->addWidget(r.fermer, 0, Qt::AlignRight);
  return r;
}

// The parameters are taken by value because the coroutine outlives the caller's temporaries once
// it waits for the server.
QCoro::Task<QJsonObject> envoyer(QString chemin, ChampsFormulaire champs, int delaiMs) {
  ReponseServeur r = co_await ApiHttp::post(chemin, champs, delaiMs);
  // A status of 0 is let through so that leverSiEchec can report that failure in its own words;
  // any other status but 200 becomes a plain server error.
  if (r.statutHttp != 0 && r.statutHttp != 200)
    throw ErreurMeruva(QStringLiteral("Exception: Erreur serveur"));
  r.leverSiEchec();
  if (!r.lireJson()) throw ErreurMeruva(QStringLiteral("réponse illisible du serveur"));
  co_return r.json;
}

QCoro::Task<> importer(QWidget* ecran, Import import) {
  // The screen may be closed while an answer is awaited, so it is checked through this pointer
  // after a wait before `ecran` is used again.
  QPointer<QWidget> self(ecran);
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idSuc = preference::texte(QStringLiteral("idsuc"));
  if (idm.isEmpty() || idSuc.isEmpty()) {
    Avis::toast(QStringLiteral("Erreur : ID manquant !"), Avis::Longueur::Courte, std::nullopt,
                ecran->window());
    co_return;
  }
  try {
    ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {import.cleSuccursale, idSuc}};
    // Read before the request leaves, so that the merge can tell which acknowledgements came in
    // while the answer was on its way. Taken after the wait, it would hide them.
    const quint64 depuis = pull::sequenceAcquittements();
    ReponseServeur r = co_await ApiHttp::post(
        QStringLiteral("/meruva/mob/recuperer_") + import.liste + QStringLiteral(".php"), champs, 10000);
    // With the screen gone the answer is dropped here, before anything is merged.
    if (!self) co_return;
    if (r.echec == EchecServeur::DelaiDepasse)
      throw ErreurMeruva(QStringLiteral("Exception: Délai d'attente dépassé"));
    if (r.statutHttp != 0 && r.statutHttp != 200) {
      Avis::erreur(QStringLiteral("Erreur serveur"), 4000, ecran->window());
      co_return;
    }
    r.leverSiEchec();
    if (!r.lireJson()) throw ErreurMeruva(QStringLiteral("réponse illisible du serveur"));
    // The records are expected under the register's own name: for "formules" the route is
    // recuperer_formules.php and the key "formules".
    const QJsonValue liste = r.json.value(import.liste);
    if (r.json.value(QStringLiteral("status")).toString() != QLatin1String("success") || !liste.isArray()) {
      const QString m = r.json.value(QStringLiteral("message")).toString();
      Avis::info(m.isEmpty() ? import.aucun : m, 4000, ecran->window());
      co_return;
    }
    const QJsonArray recues = liste.toArray();
    // All the records are merged in one transaction, and the success is told only after it: an
    // exception thrown by the merge goes straight to the catch below.
    DatabaseService::instance().transaction(
        [&](Executor& ex) { import.fusionner(ex, idm, idSuc, recues, depuis); });
    const QString succes =
        QStringLiteral("Synchronisation des ") + import.liste + QStringLiteral(" terminée !");
    if (import.rechargerAvantAvis) {
      co_await import.recharger();
      if (!self) co_return;
      Avis::succes(succes, 4000, ecran->window());
    } else {
      Avis::succes(succes, 4000, ecran->window());
      // Nothing touches the screen after this wait, which is why it needs no check of `self`,
      // unlike the other branch.
      co_await import.recharger();
    }
  } catch (const std::exception& e) {
    // The log line is written even when the screen has been closed; only the notice needs a
    // window.
    qWarning().noquote() << QStringLiteral("Erreur synchronisation ") + import.liste + QStringLiteral(": ") +
                                texteErreur(e);
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, ecran->window());
  }
}
}  // namespace registreAbonnements
