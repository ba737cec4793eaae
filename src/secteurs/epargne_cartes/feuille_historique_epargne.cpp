/*
 * Shows the operations of a date range and reads them again whenever the range or the search
 * changes. The chips, date boxes and search field update the sheet's fields and then start load(),
 * which queries the service, filters the answer and has _afficher rebuild the list. Deleting a row
 * goes through a rights check and a confirmation, then ends in the same load(). The sheet deletes
 * itself on close, so each coroutine holds a QPointer and tests it after waiting, before touching
 * a member.
 */
#include "secteurs/epargne_cartes/feuille_historique_epargne.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/taches.h"
#include "depenses/feuille_saisie.h"
#include "secteurs/epargne_cartes/carnet_epargne.h"
#include "secteurs/epargne_cartes/dialogue_epargne.h"
#include "secteurs/epargne_cartes/epargne_carte_service.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/saisie.h"

namespace historiqueEpargne {

QDate debutPeriode(const QString& code, const QDate& aujourdhui) {
  if (code == QLatin1String("today")) return aujourdhui;
  // Qt numbers Monday 1 to Sunday 7, so a Wednesday moves back 1 - 3 = -2 days, a Sunday 6 days,
  // and a Monday stays put.
  if (code == QLatin1String("week")) return aujourdhui.addDays(1 - aujourdhui.dayOfWeek());
  if (code == QLatin1String("year")) return QDate(aujourdhui.year(), 1, 1);
  return QDate(aujourdhui.year(), aujourdhui.month(), 1);
}

// A blank search returns the rows untouched, and a match in one of the three fields is enough. The
// operation is compared by its stored code, such as "retrait", not by the label that _ligne
// displays.
Rows filtrer(const Rows& lignes, const QString& recherche) {
  const QString q = recherche.trimmed().toLower();
  if (q.isEmpty()) return lignes;
  Rows gardees;
  for (const Row& r : lignes)
    if (carnetEpargne::texte(r, "membre").toLower().contains(q) ||
        carnetEpargne::texte(r, "numero").toLower().contains(q) ||
        carnetEpargne::texte(r, "operation").toLower().contains(q))
      gardees.append(r);
  return gardees;
}

// Gives the tag and the amount of a row their shared colour. An unknown code falls back to dark
// blue, so a new kind of operation still displays.
QColor couleur(const QString& operation) {
  if (operation == QLatin1String("depot")) return QColor(0x16A34A);
  if (operation == QLatin1String("retrait")) return QColor(0xD97706);
  if (operation == QLatin1String("frais")) return QColor(0x6B7280);
  if (operation == QLatin1String("carte")) return QColor(0x2563EB);
  return QColor(0x002060);
}
}  // namespace historiqueEpargne

FeuilleHistoriqueEpargne::FeuilleHistoriqueEpargne(QWidget* ecran, Autorise autorise)
    : QDialog(ecran), _autorise(std::move(autorise)) {
  setAttribute(Qt::WA_DeleteOnClose);
  _au = horloge::maintenant().date();
  // Matches the initial value of _periode, so the month chip is the one checked at opening. On 15
  // March the range runs from 1 to 15 March.
  _du = historiqueEpargne::debutPeriode(QStringLiteral("month"), _au);
  QVBoxLayout* col = feuilleSaisie::charpente(this, QStringLiteral("feuilleHistorique"),
                                              QStringLiteral("Historique des opérations"));
  QWidget* contenu = col->parentWidget();

  auto* chips = disposition::ligne(8);
  const char* const codes[][2] = {
      {"Aujourd'hui", "today"}, {"Semaine", "week"}, {"Mois", "month"}, {"Année", "year"}};
  for (const auto& [libelle, code] : codes) {
    auto* b = bouton::simple(QString::fromUtf8(libelle), contenu, "puce",
                             QStringLiteral("puce_") + QLatin1String(code));
    b->setProperty("code", QLatin1String(code));
    // A checkable button toggles itself on click, but _majPeriode then sets every chip from
    // _periode, so clicking the selected chip again leaves it checked. The chips form no exclusive
    // group, which lets all of them be unchecked for a custom range.
    b->setCheckable(true);
    const QString c = QLatin1String(code);
    connect(b, &QPushButton::clicked, this, [this, c] { applyPeriode(c); });
    chips->addWidget(b);
    _chips.append(b);
  }
  chips->addStretch();
  col->addLayout(chips);

  auto* dates = disposition::ligne(8);
  // One pass builds each date box. The flag is captured by value, so each click handler keeps its
  // own side of the range.
  for (bool debut : {true, false}) {
    auto* b = new QPushButton(contenu);
    b->setObjectName(debut ? QStringLiteral("dateDu") : QStringLiteral("dateAu"));
    b->setProperty("role", QStringLiteral("secondaire"));
    b->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 10px; border-radius: 10px;"));
    connect(b, &QPushButton::clicked, this,
            [this, debut] { lancerTache(pickDate(debut), QStringLiteral("Historique")); });
    dates->addWidget(b, 1);
    (debut ? _boiteDu : _boiteAu) = b;
  }
  col->addLayout(dates);

  _recherche = saisie::champ(contenu, QStringLiteral("rechercheHistorique"),
                             QStringLiteral("🔍  Rechercher (membre, n° carte, opération)…"));
  _recherche->setClearButtonEnabled(true);
  // The clear button also changes the text, so emptying the field starts a read of the whole
  // period.
  connect(_recherche, &QLineEdit::textChanged, this, [this](const QString& t) {
    _query = t;
    lancerTache(load(), QStringLiteral("Historique"));
  });
  col->addWidget(_recherche);

  _progression = barreAttente::creer(contenu, QStringLiteral("progressionHistorique"), 3);
  col->addWidget(_progression);

  _vide =
      libelle::simple(QStringLiteral("Aucune opération."), contenu, {}, QStringLiteral("aucuneOperation"));
  _vide->setAlignment(Qt::AlignHCenter);
  _vide->setContentsMargins(0, 60, 0, 0);
  _vide->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
  col->addWidget(_vide);
  _liste = disposition::colonne(nullptr, {0, 4, 0, 24}, 8);
  col->addLayout(_liste);
  col->addStretch(1);
  // Must come after the chips and both date boxes exist, since it writes to them.
  _majPeriode();
  // The first read starts once the sheet is shown.
  QMetaObject::invokeMethod(
      this, [this] { lancerTache(load(), QStringLiteral("Historique")); }, Qt::QueuedConnection);
}

void FeuilleHistoriqueEpargne::_majPeriode() {
  for (QPushButton* b : _chips) b->setChecked(b->property("code").toString() == _periode);
  _boiteDu->setText(QStringLiteral("📅  Du\n") + _du.toString(formatsDate::kJourStocke));
  _boiteAu->setText(QStringLiteral("📅  Au\n") + _au.toString(formatsDate::kJourStocke));
}

void FeuilleHistoriqueEpargne::applyPeriode(const QString& code) {
  // Today is read again at each click, so a sheet left open past midnight gets the new day.
  const QDate aujourdhui = horloge::maintenant().date();
  _periode = code;
  _du = historiqueEpargne::debutPeriode(code, aujourdhui);
  _au = aujourdhui;
  _majPeriode();
  lancerTache(load(), QStringLiteral("Historique"));
}

QCoro::Task<> FeuilleHistoriqueEpargne::pickDate(bool isStart) {
  QPointer<FeuilleHistoriqueEpargne> self(this);
  const QString titre = isStart ? QStringLiteral("Du") : QStringLiteral("Au");
  const QDate initiale = isStart ? _du : _au;
  const auto date =
      co_await dialogueDate::choisir(this, titre, initiale, QDate(2020, 1, 1), QDate(2100, 1, 1));
  // A cancelled picker changes neither the range nor the selected chip, and starts no read.
  if (!self || !date) co_return;
  choisirDate(isStart, *date);
}

void FeuilleHistoriqueEpargne::choisirDate(bool isStart, const QDate& date) {
  _periode = QStringLiteral("custom");
  (isStart ? _du : _au) = date;
  _majPeriode();
  lancerTache(load(), QStringLiteral("Historique"));
}

QCoro::Task<> FeuilleHistoriqueEpargne::load() {
  QPointer<FeuilleHistoriqueEpargne> self(this);
  // Reads started at each keystroke may end in any order: only the latest one is applied.
  const int demande = ++_demande;
  _loading = true;
  _progression->show();
  // These are copied before the wait because the fields can change during it. The answer is then
  // filtered with the same text it was requested with.
  const QString query = _query, du = _du.toString(formatsDate::kJourStocke),
                au = _au.toString(formatsDate::kJourStocke);
  try {
    const Rows lignes = co_await EpargneCarteService::instance().getHistoriquePeriode(du, au, query);
    // If read 5 starts while read 4 is waiting, read 4 finds _demande at 5 and leaves. It doesn't
    // touch _loading or the progress bar, which now belong to read 5.
    if (!self || demande != _demande) co_return;
    // The server's answer holds the whole period; the local one is already filtered the same way.
    _rows = historiqueEpargne::filtrer(lignes, query);
    _afficher();
  } catch (const std::exception& e) {
    // An outdated read also keeps its error to itself. When the latest read fails, _rows and the
    // displayed list stay as they were.
    if (!self || demande != _demande) co_return;
    Q_EMIT erreur(QStringLiteral("Erreur : ") + texteErreur(e));
  }
  // Reached after a success and after a reported failure alike, so chargementTermine doesn't by
  // itself mean that new rows arrived.
  _loading = false;
  _progression->hide();
  Q_EMIT chargementTermine();
}

void FeuilleHistoriqueEpargne::_afficher() {
  // takeAt hands over the layout item, and deleting that item doesn't delete its widget, so both
  // are deleted here.
  while (QLayoutItem* item = _liste->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  _vide->setVisible(_rows.isEmpty());
  for (const Row& r : _rows) _liste->addWidget(_ligne(r));
}

QWidget* FeuilleHistoriqueEpargne::_ligne(const Row& op) {
  // The row shares the parent of _vide, the sheet's content widget, and _afficher then places it
  // in _liste.
  auto* carte = carte::cadre(_vide->parentWidget(), QStringLiteral("ligneOperation"));
  carte->setProperty("iu", op.value(QStringLiteral("iu")));
  auto* l = disposition::ligne(carte, {12, 8, 8, 8}, 10);
  const QString code = carnetEpargne::texte(op, "operation");
  const QColor c = historiqueEpargne::couleur(code);
  auto* tag = new QLabel(libellesCodes::libelleCode(code), carte);
  tag->setObjectName(QStringLiteral("tagOperation"));
  tag->setAlignment(Qt::AlignCenter);
  tag->setFixedWidth(54);
  // The background is the text colour at an alpha of 31 out of 255, about 12%. For "retrait",
  // 0xD97706 gives rgba(217, 119, 6, 31).
  tag->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 31); border-radius: 8px; "
                                    "padding: 4px 6px; font-size: 9pt; font-weight: 700;")
                         .arg(c.name())
                         .arg(c.red())
                         .arg(c.green())
                         .arg(c.blue()));
  l->addWidget(tag);
  auto* textes = disposition::colonne(2);
  auto* titre =
      libelle::simple(carnetEpargne::texte(op, "membre"), carte, {}, QStringLiteral("membreOperation"));
  titre->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
  auto* sous = new QLabel(QStringLiteral("N° ") + carnetEpargne::texte(op, "numero") +
                              QStringLiteral("  •  ") + carnetEpargne::texte(op, "date_operation"),
                          carte);
  sous->setObjectName(QStringLiteral("sousTitreOperation"));
  // Without this, QLabel would render row text that looks like HTML as rich text.
  sous->setTextFormat(Qt::PlainText);
  sous->setProperty("role", QStringLiteral("discret"));
  textes->addWidget(titre);
  textes->addWidget(sous);
  l->addLayout(textes, 1);
  auto* montant =
      new QLabel(montants::formatMontant(carnetEpargne::nombre(op.value(QStringLiteral("montant"))),
                                         carnetEpargne::texte(op, "devise")),
                 carte);
  montant->setObjectName(QStringLiteral("montantOperation"));
  montant->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(c.name()));
  l->addWidget(montant);
  auto* suppr = bouton::outil(QStringLiteral("🗑"), QStringLiteral("Supprimer"), carte,
                              QStringLiteral("supprimerOperation"));
  suppr->setAccessibleName(QStringLiteral("Supprimer l'opération"));
  suppr->setAutoRaise(true);
  suppr->setStyleSheet(QStringLiteral("color: #E53935; font-size: 16px;"));
  connect(suppr, &QToolButton::clicked, this,
          [this, op] { lancerTache(supprimer(op), QStringLiteral("Suppression d'opération")); });
  l->addWidget(suppr);
  return carte;
}

// The row is taken by value because a read that ends during the confirmation rebuilds the list,
// destroying the button and the copy its handler held. The coroutine keeps its own copy until the
// end.
QCoro::Task<> FeuilleHistoriqueEpargne::supprimer(Row op) {
  QPointer<FeuilleHistoriqueEpargne> self(this);
  if (!_autorise(QStringLiteral("ec_supprimer_operation"), QStringLiteral("supprimer une opération")))
    co_return;
  const int r = co_await dialogueDate::attendre(dialogueEpargne::suppression(
      this, QStringLiteral("dialogueSupprimerOperation"), QStringLiteral("Supprimer"),
      QStringLiteral("Supprimer cette opération (") +
          libellesCodes::libelleCode(carnetEpargne::texte(op, "operation")) + QStringLiteral(") de ") +
          carnetEpargne::texte(op, "membre") + QStringLiteral(" ?"),
      true));
  if (!self || r != QDialog::Accepted) co_return;
  try {
    co_await EpargneCarteService::instance().deleteOperation(carnetEpargne::texte(op, "iu"));
  } catch (const std::exception& e) {
    if (self) Q_EMIT erreur(QStringLiteral("Erreur : ") + texteErreur(e));
    // A failed deletion stops here, without a success message or a new read.
    co_return;
  }
  if (!self) co_return;
  Q_EMIT succes(QStringLiteral("Opération supprimée."));
  // The list is read again instead of having the row removed locally, so it follows the period and
  // search in force at that moment.
  co_await load();
}
