/*
 * Shows the recorded exchange operations in a dialog, filtered by period and by search text, and
 * lets an administrator delete one. A period change goes through _charger, which queries the
 * service again; a search change only redraws the operations already in memory. Both paths end in
 * _dessiner, which rebuilds the cards from _operations, _filtre and _chargement. Loading and
 * deletion are coroutines that may resume after the dialog has been destroyed, so they check a
 * QPointer before touching any member.
 */
#include "secteurs/change/historique_operations_change.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/montants.h"
#include "core/taches.h"
#include "depenses/feuille_saisie.h"
#include "secteurs/change/services_change.h"
#include "ui/anneau.h"
#include "ui/barre_filtre_periode.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/question_confirmation.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace historiqueOperationsChange {
namespace {
// A missing key or a null value gives an empty string, which is what the fallbacks for client and
// telephone test for.
QString valeur(const QVariantMap& o, const char* cle) { return o.value(QString::fromLatin1(cle)).toString(); }
}  // namespace
}  // namespace historiqueOperationsChange

HistoriqueOperationsChange::HistoriqueOperationsChange(bool enLigne, bool admin, QWidget* parent)
    : QDialog(parent), _enLigne(enLigne), _admin(admin) {
  // Closing the dialog destroys it, so it has to be created with new, and a coroutine still
  // waiting must not assume that it exists.
  setAttribute(Qt::WA_DeleteOnClose);
  QVBoxLayout* col = feuilleSaisie::charpente(this, QStringLiteral("historiqueOperations"),
                                              QStringLiteral("Historique des opérations de change"));
  QWidget* contenu = col->parentWidget();
  _barre = new BarreFiltrePeriode(
      QStringLiteral("Provenance, devise, client..."), [this](const FiltrePeriode& f) { filtrer(f); },
      contenu);
  col->addWidget(_barre);
  auto* filet = new QFrame(contenu);
  filet->setFrameShape(QFrame::HLine);
  col->addWidget(filet);
  _pile = new QStackedWidget(contenu);
  // The order in which pages are added to the stack matters, because _dessiner selects them by
  // index: 0 for the spinner, 1 for the empty notice, 2 for the cards.
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  auto* vide = libelle::simple(QStringLiteral("Aucune opération trouvée"), _pile, "discret");
  vide->setObjectName(QStringLiteral("aucuneOperation"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  auto* liste = surface::fond(_pile, "transparent");
  _liste = disposition::colonne(liste, {}, 12);
  _pile->addWidget(liste);
  _pile->setMinimumHeight(240);
  col->addWidget(_pile, 1);
  _barre->afficher(_filtre, 0);
  // Started only once the bar, the stack and the list exist: _charger runs up to its first
  // co_await straight away, and that part already calls _dessiner.
  lancerTache(_charger(), QStringLiteral("Historique change"));
  // The height is nine tenths of the parent's, but at least 420: a parent of 1000 gives 900, one
  // of 400 would give 360 and gets 420. Without a parent, 800 stands in for its height.
  feuilleSaisie::ouvrir(this, std::max(420, int((parent ? parent->height() : 800) * 0.9)));
}

void HistoriqueOperationsChange::filtrer(const FiltrePeriode& filtre) {
  // Compared before _filtre is overwritten, otherwise the new period would be compared with itself
  // and no reload would ever start.
  const bool periode = !filtre.memePeriode(_filtre);
  _filtre = filtre;
  if (!periode) {
    _dessiner();
    return;
  }
  const BornesPeriode b = filtre.bornes();
  // "Tout" has no bounds: every date.
  _debut = b.vides() ? QDate() : QDate::fromString(b.borneDebut, formatsDate::kJourStocke);
  _fin = b.vides() ? QDate() : QDate::fromString(b.borneFin, formatsDate::kJourStocke);
  lancerTache(_charger(), QStringLiteral("Historique change"));
}

QCoro::Task<> HistoriqueOperationsChange::_charger() {
  QPointer<HistoriqueOperationsChange> self(this);
  // Each load takes a new number, and only the latest may deliver. If load 2 starts while load 1
  // is waiting, load 1 resumes with demande 1 against _demande 2 and drops its result, so a slow
  // answer for an old period cannot replace the current one.
  const int demande = ++_demande;
  _chargement = true;
  ++_chargements;
  _dessiner();
  QList<QVariantMap> ops = co_await ServicesChange::chargerOperations(_debut, _fin, _enLigne);
  // self is tested first because reading _demande on a destroyed dialog would be invalid.
  if (!self || demande != _demande) co_return;
  _operations = ops;
  _chargement = false;
  _dessiner();
}

void HistoriqueOperationsChange::_dessiner() {
  // The number passed is that of the loaded operations, before the search text narrows them.
  _barre->afficher(_filtre, int(_operations.size()));
  // Redraws never come from a card's own click (the deletion first awaits its question).
  while (QLayoutItem* it = _liste->takeAt(0)) {
    // takeAt hands over only the layout item, so the card has to be deleted separately. For the
    // trailing stretch widget() is null, and deleting null does nothing.
    delete it->widget();
    delete it;
  }
  if (_chargement) {
    _pile->setCurrentIndex(0);
    return;
  }
  QWidget* fond = _liste->parentWidget();
  int n = 0;
  // as_const keeps the loop from detaching the implicitly shared list, which would copy it.
  for (const QVariantMap& o : std::as_const(_operations)) {
    const QVariantList valeurs{o.value("provenance"), o.value("restituer"),     o.value("client"),
                               o.value("tel_client"), o.value("montant_recu"),  o.value("montant_remis"),
                               o.value("nom_user"),   o.value("date_operation")};
    // The search runs on the raw stored values, not on the formatted text of the card. A blank
    // search keeps every loaded operation; the period was already applied by the query.
    if (!_filtre.recherche().trimmed().isEmpty() && !_filtre.correspond(valeurs)) continue;
    ++n;
    auto* carte =
        carte::cadre(fond, QStringLiteral("operation_") + historiqueOperationsChange::valeur(o, "id"));
    auto* lc = disposition::colonne(carte, {12, 12, 12, 12}, 4);
    auto* tete = new QHBoxLayout;
    auto* titre =
        libelle::simple(historiqueOperationsChange::valeur(o, "provenance") + QStringLiteral(" → ") +
                            historiqueOperationsChange::valeur(o, "restituer"),
                        carte);
    titre->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    tete->addWidget(titre, 1);
    if (_admin) {
      auto* suppr = bouton::simple(QStringLiteral("🗑"), carte, {}, QStringLiteral("supprimerOperation"));
      suppr->setToolTip(QStringLiteral("Supprimer"));
      suppr->setAccessibleName(QStringLiteral("Supprimer l'opération"));
      suppr->setFlat(true);
      suppr->setCursor(Qt::PointingHandCursor);
      suppr->setStyleSheet(
          QStringLiteral("QPushButton { color: #D32F2F; border: none; background: transparent; "
                         "font-size: 18px; padding: 2px 6px; }"));
      // The lambda holds its own copy of the operation, since a reload may replace _operations
      // while the confirmation is open.
      connect(suppr, &QPushButton::clicked, this,
              [this, o] { lancerTache(supprimer(o), QStringLiteral("Historique change")); });
      tete->addWidget(suppr);
    }
    lc->addLayout(tete);
    // Adds one label and value row to the current card. It captures by reference, so it must not
    // outlive this pass of the loop.
    const auto detail = [&](const QString& libelle, const QString& valeur, bool profit = false) {
      auto* l = new QHBoxLayout;
      auto* g = libelle::simple(libelle + QStringLiteral(" :"), carte, "discret");
      // One fixed width for all the labels lines the values up in a column.
      g->setFixedWidth(110);
      auto* v = libelle::simple(valeur, carte);
      if (profit) {
        v->setObjectName(QStringLiteral("profit"));
        v->setStyleSheet(QStringLiteral("font-weight: 700; color: #2E7D32;"));
      }
      l->addWidget(g);
      l->addWidget(v, 1);
      lc->addLayout(l);
    };
    const QDateTime d = QDateTime::fromString(historiqueOperationsChange::valeur(o, "date_operation"),
                                              formatsDate::kMomentStocke);
    // A stored date that does not parse is shown as it stands rather than left blank.
    detail(QStringLiteral("Date"), d.isValid() ? d.toString(formatsDate::kJour)
                                               : historiqueOperationsChange::valeur(o, "date_operation"));
    detail(QStringLiteral("Montant reçu"), montants::formatFr(o.value("montant_recu").toDouble()) +
                                               QLatin1Char(' ') +
                                               historiqueOperationsChange::valeur(o, "provenance"));
    detail(QStringLiteral("Montant remis"), montants::formatFr(o.value("montant_remis").toDouble()) +
                                                QLatin1Char(' ') +
                                                historiqueOperationsChange::valeur(o, "restituer"));
    detail(QStringLiteral("Taux appliqué"), montants::formatSimple(o.value("taux_applique").toDouble()) +
                                                QLatin1Char(' ') +
                                                historiqueOperationsChange::valeur(o, "type_taux"));
    // The profit row is built for administrators only, in its own currency field, which is
    // separate from the two currencies exchanged.
    if (_admin)
      detail(QStringLiteral("Profit"),
             montants::formatMontant(o.value("profit").toDouble(),
                                     historiqueOperationsChange::valeur(o, "devise_profit")),
             true);
    const QString client = historiqueOperationsChange::valeur(o, "client"),
                  tel = historiqueOperationsChange::valeur(o, "tel_client");
    detail(QStringLiteral("Client"), client.isEmpty() ? QStringLiteral("Non spécifié") : client);
    detail(QStringLiteral("Téléphone"), tel.isEmpty() ? QStringLiteral("Non spécifié") : tel);
    auto* agent = libelle::simple(QStringLiteral("Agent: ") + ServicesChange::operateur(o), carte, "discret");
    agent->setStyleSheet(QStringLiteral("font-size: 11px;"));
    lc->addWidget(agent);
    _liste->addWidget(carte);
  }
  // Keeps the cards at the top when they do not fill the page; the next redraw removes it along
  // with them.
  _liste->addStretch();
  // n counts the cards drawn, so a search without a match shows the empty notice even when
  // operations are loaded.
  _pile->setCurrentIndex(n == 0 ? 1 : 2);
}

// Takes the operation by value so that the coroutine frame owns it: a reference into the calling
// lambda could dangle after the first suspension.
QCoro::Task<> HistoriqueOperationsChange::supprimer(QVariantMap operation) {
  QPointer<HistoriqueOperationsChange> self(this);
  const bool oui = co_await questionConfirmation::demander(
      this, QStringLiteral("confirmationOperation"), QStringLiteral("Confirmation"),
      QStringLiteral("Supprimer cette opération ?"), QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
  // The dialog may have been closed while the question was open, so it is checked along with the
  // answer.
  if (!self || !oui) co_return;
  QWidget* ecran = parentWidget();
  bool supprimee = false;
  try {
    co_await ServicesChange::supprimerOperation(operation.value(QStringLiteral("id")).toLongLong(),
                                                operation.value(QStringLiteral("iu")).toString(), _enLigne);
    if (!self) co_return;
    BarreMessage::montrer(ecran, QStringLiteral("Opération supprimée avec succès"), 4000, theme::kVertSucces);
    supprimee = true;
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(ecran, QStringLiteral("Erreur lors de la suppression: ") + texteErreur(e), 4000,
                          theme::kRougeErreur);
  }
  if (!self) co_return;
  // The list is reloaded after a failure too, so it shows what the service now returns. The call
  // sits after the try block because C++ does not allow co_await inside a catch handler.
  co_await _charger();
  // self is checked again because the reload is another suspension during which the dialog can
  // disappear.
  if (self && supprimee && isVisible())
    BarreMessage::montrer(this, QStringLiteral("Opération supprimée"), 4000, theme::kVertSucces);
}
