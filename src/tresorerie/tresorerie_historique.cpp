// The movement history sheet of the treasury page and the cancellation of a movement.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/montants.h"
#include "core/taches.h"
#include "tresorerie/elements_tresorerie.h"
#include "tresorerie/tresorerie_comptes_page.h"
#include "ui/anneau.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace et = elementsTreso;

// Shows the movement history in a sheet, with a search field, and lets an Admin cancel a movement
// from its tile. The sheet carries its account and its last submitted search as dynamic
// properties, which the reload after a cancellation reads back. Each load takes a new number from
// _demandesHistorique, and only the answer holding the latest number may fill the list. The
// content area is a stack whose pages are chosen by index: 0 waiting, 1 message, 2 list, so the
// order in which they are added matters. The page itself is reloaded once the sheet closes.
QCoro::Task<> TresorerieComptesPage::_ouvrirHistorique(QString compteIu) {
  QPointer<TresorerieComptesPage> self(this);
  const QString titre = compteIu.isEmpty() ? QStringLiteral("Mouvements de trésorerie")
                                           : QStringLiteral("Mouvements — ") + _nomCompte(compteIu);
  QPointer<QDialog> f = et::feuille(this, QStringLiteral("feuilleHistorique"), titre, 90);
  f->setProperty("compteIu", compteIu);
  f->setProperty("recherche", QString());
  auto* z = f->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  auto* recherche = saisie::champ(f, QStringLiteral("rechercheHistorique"), QStringLiteral("Rechercher"));
  recherche->setAccessibleName(QStringLiteral("Rechercher"));
  recherche->setClearButtonEnabled(true);
  recherche->setMinimumHeight(38);
  z->insertWidget(0, recherche);
  auto* zone = new QStackedWidget(f);
  zone->setObjectName(QStringLiteral("zoneHistorique"));
  auto* attente = new QWidget(zone);
  auto* la = new QVBoxLayout(attente);
  la->addStretch();
  la->addWidget(new Anneau(32, attente), 0, Qt::AlignCenter);
  la->addStretch();
  zone->addWidget(attente);
  auto* message = libelle::enveloppe(QString(), zone, "discret");
  message->setObjectName(QStringLiteral("messageHistorique"));
  message->setAlignment(Qt::AlignCenter);
  zone->addWidget(message);
  auto* liste = surface::fond(zone, "transparent", QStringLiteral("listeMouvements"));
  disposition::colonne(liste, {}, 8);
  zone->addWidget(liste);
  z->insertWidget(1, zone, 1);
  // Runs on Enter, not at each keystroke. The text is stored on the sheet first, so that a reload
  // after a cancellation repeats the same search.
  connect(recherche, &QLineEdit::returnPressed, f, [this, f, recherche] {
    f->setProperty("recherche", recherche->text());
    lancerTache(
        chargerHistorique(f, f->property("compteIu").toString(), recherche->text(), ++_demandesHistorique),
        QStringLiteral("Trésorerie: historique"));
  });
  clavier::premierFocus(f, recherche);
  // The first load is started as a separate task and not awaited, so the sheet is already open and
  // showing its waiting ring while the rows are read.
  lancerTache(chargerHistorique(f, compteIu, QString(), ++_demandesHistorique),
              QStringLiteral("Trésorerie: historique"));
  co_await dialogueDate::attendre(f);
  if (!self) co_return;
  co_await _load();
}

// Loads the rows for one request and chooses which page of the stack to show. The sheet must exist
// on entry, as it is used before the first wait; afterwards both page and sheet are tested again.
// The caller takes `numero` by incrementing _demandesHistorique just before the call. If requests
// 2 and 3 overlap, the answer to 2 finds the counter at 3 and is dropped, whichever arrives first.
QCoro::Task<> TresorerieComptesPage::chargerHistorique(QPointer<QDialog> feuille, QString compteIu,
                                                       QString recherche, int numero) {
  QPointer<TresorerieComptesPage> self(this);
  auto* zone = feuille->findChild<QStackedWidget*>(QStringLiteral("zoneHistorique"));
  zone->setCurrentIndex(0);
  Rows lignes;
  QString erreur;
  try {
    // An Admin passes no branch; the other roles pass their own.
    const QString succursale = isAdmin() ? QString() : _idsuc;
    lignes = co_await TresorerieService::historique(compteIu, succursale, recherche);
  } catch (const std::exception& e) {
    erreur = QStringLiteral("Erreur : ") + et::avecException(e);
  }
  // A search typed meanwhile has its own answer coming: this one is stale.
  if (!self || !feuille || numero != _demandesHistorique) co_return;
  auto* message = feuille->findChild<QLabel*>(QStringLiteral("messageHistorique"));
  // An error and an empty result share the message page; the error text wins when there is one.
  if (!erreur.isEmpty() || lignes.isEmpty()) {
    message->setText(erreur.isEmpty() ? QStringLiteral("Aucun mouvement enregistré") : erreur);
    zone->setCurrentIndex(1);
    co_return;
  }
  remplirHistorique(feuille, lignes);
  zone->setCurrentIndex(2);
}

void TresorerieComptesPage::remplirHistorique(QDialog* feuille, const Rows& lignes) {
  auto* liste = feuille->findChild<QWidget*>(QStringLiteral("listeMouvements"));
  // The cast relies on _ouvrirHistorique having given this widget a column layout.
  auto* col = static_cast<QVBoxLayout*>(liste->layout());
  // takeAt hands over the item, hence the delete below, but not its widget, which is dealt with
  // apart. The final stretch is an item without a widget and is removed too, so stretches do not
  // pile up from one search to the next.
  while (QLayoutItem* item = col->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);  // out of the layout's parent at once; freed when the event loop comes back
      w->deleteLater();
    }
    delete item;
  }
  for (const Row& r : lignes) col->addWidget(_tuileMouvement(r, feuille));
  // The stretch takes the spare height, which keeps a short list at the top.
  col->addStretch(1);
}

// Builds one movement's tile. The direction alone decides the arrow, the colour and the sign:
// "entree" gives a plus, any other value a minus.
QWidget* TresorerieComptesPage::_tuileMouvement(const Row& m, QDialog* feuille) {
  const bool entree = enTexte::champ(m, "sens") == QLatin1String("entree");
  auto* tuile = et::carte(feuille, QStringLiteral("mouvement_") + enTexte::champ(m, "iu"));
  auto* ligne = disposition::ligne(tuile, {12, 8, 8, 8}, 12);
  auto* fleche = libelle::enveloppe(entree ? QStringLiteral("↙") : QStringLiteral("↗"), tuile,
                                    entree ? "succes" : "attention");
  fleche->setObjectName(QStringLiteral("sens"));
  fleche->setAlignment(Qt::AlignCenter);
  fleche->setFixedSize(36, 36);
  QFont ff = fleche->font();
  ff.setPointSizeF(ff.pointSizeF() * 1.5);
  ff.setBold(true);
  fleche->setFont(ff);
  ligne->addWidget(fleche);
  auto* col = disposition::colonne(2);
  const QString type = TresorerieService::typeFr(enTexte::champ(m, "type"));
  // The movement's own wording is the title; when it is empty, the type takes its place, and so
  // also appears in the line below.
  auto* titre =
      libelle::enveloppe(enTexte::champ(m, "libelle").isEmpty() ? type : enTexte::champ(m, "libelle"), tuile);
  titre->setObjectName(QStringLiteral("titreMouvement"));
  QFont f = titre->font();
  f.setBold(true);
  titre->setFont(f);
  col->addWidget(titre);
  QStringList parts;
  // trimmed removes the joining space when one half is missing: an empty date with the hour
  // "10:30" gives "10:30". Empty parts are then left out, so no bullet stands alone.
  const QString quand =
      (enTexte::champ(m, "date_operation") + QLatin1Char(' ') + enTexte::champ(m, "heure")).trimmed();
  for (const QString& p : {enTexte::champ(m, "compte_nom"), type, quand})
    if (!p.isEmpty()) parts << p;
  auto* sous = libelle::enveloppe(parts.join(QStringLiteral(" • ")), tuile, "petit");
  sous->setObjectName(QStringLiteral("sousTitreMouvement"));
  col->addWidget(sous);
  ligne->addLayout(col, 1);
  auto* montant = libelle::enveloppe(
      (entree ? QStringLiteral("+") : QStringLiteral("−")) +
          montants::formatMontantDocument(TresorerieService::enDouble(m.value(QStringLiteral("montant"))),
                                          enTexte::champ(m, "devise")),
      tuile, entree ? "succes" : "attention");
  montant->setObjectName(QStringLiteral("montantMouvement"));
  montant->setWordWrap(false);
  police::gras(montant);
  ligne->addWidget(montant);
  if (isAdmin()) {
    QToolButton* corbeille = et::boutonIcone(QStringLiteral("🗑"), QStringLiteral("Annuler ce mouvement"),
                                             QStringLiteral("annulerMouvement"), tuile);
    ligne->addWidget(corbeille);
    QPointer<QDialog> f(feuille);
    // The tile is the context object, so the connection goes away with it when the list is
    // refilled. The row is captured by value because the list it came from does not outlive the
    // load.
    connect(corbeille, &QToolButton::clicked, tuile, [this, m, f] {
      lancerTache(
          [](QPointer<TresorerieComptesPage> page, Row m, QPointer<QDialog> f) -> QCoro::Task<> {
            const bool annule = co_await page->_confirmerAnnulation(m);
            if (!annule || !page || !f) co_return;
            const QString compteIu = f->property("compteIu").toString();
            const QString recherche = f->property("recherche").toString();
            // Taking a new number also makes any search still under way stale, so rows read before
            // the cancellation cannot replace the fresh ones.
            const int numero = ++page->_demandesHistorique;
            co_await page->chargerHistorique(f, compteIu, recherche, numero);
          }(this, m, f),
          QStringLiteral("Trésorerie: annulation"));
    });
  }
  return tuile;
}

// Gives true only when the cancellation succeeded, after the page has been reloaded; a refusal, an
// error or the page's destruction gives false, and the tile then leaves the list alone.
QCoro::Task<bool> TresorerieComptesPage::_confirmerAnnulation(Row m) {
  QPointer<TresorerieComptesPage> self(this);
  const QString reference = enTexte::champ(m, "reference");
  // Both conditions are needed: a movement that has a reference but is not a transfer is cancelled
  // alone, by its `iu`, and so is a transfer without a reference.
  const bool transfert =
      !reference.isEmpty() && enTexte::champ(m, "type").startsWith(QLatin1String("TRANSFERT"));
  const bool oui = co_await et::confirmer(
      this, QStringLiteral("confirmerAnnulation"), QStringLiteral("Annuler ce mouvement ?"),
      transfert ? QStringLiteral(
                      "Les deux côtés du transfert seront annulés ensemble. Rien n'est effacé : la ligne "
                      "reste en base, marquée annulée.")
                : QStringLiteral(
                      "Rien n'est effacé : la ligne reste en base, marquée annulée, et le solde du compte "
                      "est recalculé sans elle."),
      QStringLiteral("Non"), QStringLiteral("Annuler le mouvement"));
  if (!self || !oui) co_return false;
  QString erreur;
  try {
    // The reference is filled in only for a transfer, whose two sides are cancelled together.
    const QString parReference = transfert ? reference : QString();
    const QString iu = enTexte::champ(m, "iu");
    co_await TresorerieService::annuler(parReference, iu);
  } catch (const std::exception& e) {
    erreur = et::sansException(texteErreur(e));
  }
  if (!self) co_return false;
  if (!erreur.isEmpty()) {
    messageErreur(erreur);
    co_return false;
  }
  messageSucces(QStringLiteral("Mouvement annulé"));
  co_await _load();
  co_return true;
}
