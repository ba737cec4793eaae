/*
 * Shows the expense budget of a period and offers it as a PDF. Opening the screen or picking a
 * date leads to _load, which reads rows locally or online, aggregates them into _budget, then
 * rebuilds the table and refreshes the visible state. Loads can overlap, so each takes a number
 * from _numero and only the latest may change the screen. The coroutines hold a QPointer to the
 * screen where they need it after a suspension, because it can be destroyed while they wait.
 */
#include "depenses/budget_depenses_screen.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "depenses/elements_depenses.h"
#include "depenses/rapport_depenses_dialogue.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_calendrier.h"
#include "ui/icone_theme.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace budgetDepensesScreen {
namespace {

// Built outside the coroutine: GCC 12 miscompiles braced lists held across a suspension.
QList<rapportDepenses::ActionFichier> actions() {
  using rapportDepenses::ActionFichier;
  return {ActionFichier::Afficher, ActionFichier::Partager, ActionFichier::Sauvegarder};
}

// Does nothing when the widget has no navigator.
void ouvrirLecteur(QWidget* ecran, const QString& chemin) {
  if (auto* n = Navigateur::de(ecran))
    n->push(QStringLiteral("LirePDF"), {{QStringLiteral("chemin"), chemin}});
}

QString jour(QDate d) { return d.toString(formatsDate::kJour); }

}  // namespace
}  // namespace budgetDepensesScreen

BudgetDepensesScreen::BudgetDepensesScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("BudgetDepensesScreen"));
  const QDate auj = horloge::maintenant().date();
  // The starting period is the whole calendar year, including the days still to come.
  _debut = QDate(auj.year(), 1, 1);
  _fin = QDate(auj.year(), 12, 31);

  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QWidget* barre = elementsDepenses::barre(this, QStringLiteral("Budget des dépenses"), nullptr, &droite);
  racine->addWidget(barre);
  auto* retour = barre->findChild<QToolButton*>(QStringLiteral("retour"));
  connect(retour, &QToolButton::clicked, this, [this] {
    if (auto* n = Navigateur::de(this)) n->back();
  });
  _pdf = bouton::outil(QStringLiteral("PDF"), QStringLiteral("PDF"), barre, QStringLiteral("pdf"));
  _pdf->setAccessibleName(QStringLiteral("PDF"));
  // Stays disabled until a load has brought figures; afficher then decides.
  _pdf->setEnabled(false);
  connect(_pdf, &QToolButton::clicked, this, [this] {
    lancerTache(
        [](QPointer<BudgetDepensesScreen> self) -> QCoro::Task<> {
          if (self) co_await self->_genererPdf();
        }(this),
        QStringLiteral("Budget des dépenses PDF"));
  });
  droite->insertWidget(0, _pdf);

  // Creates the two date buttons, which both the focus setup and afficher need further down.
  racine->addWidget(_barreDates());
  _progression = barreAttente::creer(this, QStringLiteral("progression"), 3);
  racine->addWidget(_progression);

  auto* corps = new QWidget(this);
  auto* col = disposition::colonne(corps, {16, 8, 16, 16}, 8);
  _erreur = new QLabel(corps);
  _erreur->setObjectName(QStringLiteral("erreurChargement"));
  _erreur->setProperty("role", "erreur");
  // Plain text keeps any markup in an error message, which can come from the server, from being
  // interpreted.
  _erreur->setTextFormat(Qt::PlainText);
  _erreur->setWordWrap(true);
  _erreur->hide();
  col->addWidget(_erreur);
  _pile = new QStackedWidget(corps);
  _vide = new QLabel(_pile);
  _vide->setObjectName(QStringLiteral("vide"));
  _vide->setProperty("role", "discret");
  _vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(_vide);
  _table = new QTableWidget(_pile);
  _table->setObjectName(QStringLiteral("tableBudget"));
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setSelectionMode(QAbstractItemView::NoSelection);
  _table->setFocusPolicy(Qt::StrongFocus);
  _table->verticalHeader()->hide();
  _table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  _table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _table->horizontalHeader()->setMinimumSectionSize(120);
  _pile->addWidget(_table);
  col->addWidget(_pile, 1);
  racine->addWidget(corps, 1);

  clavier::premierFocus(this, _chipDebut);
  clavier::actionPrincipale(this, _pdf);
  clavier::retour(this);
  // Called only once all widgets exist, since it uses nearly every one of them without a null
  // check. As _loading starts out true, the progress bar shows and the empty message stays blank
  // from the first display.
  afficher();
  lancerTache(_init(), QStringLiteral("Budget des dépenses"));
  // This callback can start a load while another is running; the number check in _load settles
  // which one is displayed.
  suiviReception::suivre(this, {QStringLiteral("depenses")}, [this] { return _load(); });
}

// The buttons share the width equally and differ only in the bound they pass to _pickDate.
QWidget* BudgetDepensesScreen::_barreDates() {
  auto* barre = new QWidget(this);
  auto* h = disposition::ligne(barre, {16, 12, 16, 8}, 10);
  _chipDebut = _dateChip(QStringLiteral("du"));
  _chipFin = _dateChip(QStringLiteral("au"));
  connect(_chipDebut, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(true), QStringLiteral("Budget : date")); });
  connect(_chipFin, &QPushButton::clicked, this,
          [this] { lancerTache(_pickDate(false), QStringLiteral("Budget : date")); });
  h->addWidget(_chipDebut, 1);
  h->addWidget(_chipFin, 1);
  return barre;
}

// No text is set here: afficher writes the date each time the state changes.
QPushButton* BudgetDepensesScreen::_dateChip(const QString& nom) {
  auto* b = new QPushButton(this);
  b->setObjectName(nom);
  b->setProperty("role", "secondaire");
  b->setIcon(iconeCalendrier::jours());
  b->setMinimumHeight(40);
  return b;
}

// The preferences are read once, at opening, and must be in place before _load, which uses the
// firm, the branch and the online setting to choose and filter its source.
QCoro::Task<> BudgetDepensesScreen::_init() {
  auto& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _internetOnly = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  _entreprise = p.texte(QStringLiteral("entreprise"));
  _nomSuccursale = preference::nomSuccursale();
  co_await _load();
}

QCoro::Task<> BudgetDepensesScreen::_pickDate(bool debut) {
  QPointer<BudgetDepensesScreen> self(this);
  // The dialog opens on the bound being changed and accepts days from 2015 to 2100.
  const auto jour =
      co_await dialogueDate::choisir(this, debut ? QStringLiteral("Du") : QStringLiteral("Au"),
                                     debut ? _debut : _fin, QDate(2015, 1, 1), QDate(2100, 1, 1));
  // An empty result means no day was chosen, so the period stays as it is and nothing is reloaded.
  if (!self || !jour) co_return;
  if (debut)
    choisirDebut(*jour);
  else
    choisirFin(*jour);
}

void BudgetDepensesScreen::choisirDebut(QDate jour) {
  // The bound is set before _load is called, because _load copies both dates as it starts.
  _debut = jour;
  lancerTache(_load(), QStringLiteral("Budget des dépenses"));
}

void BudgetDepensesScreen::choisirFin(QDate jour) {
  _fin = jour;
  lancerTache(_load(), QStringLiteral("Budget des dépenses"));
}

QCoro::Task<> BudgetDepensesScreen::_load() {
  QPointer<BudgetDepensesScreen> self(this);
  // Take load 1 still waiting when a new date starts load 2: _numero becomes 2, so load 1 finds 1
  // != 2 when it ends and leaves without touching anything. The progress bar then stays up until
  // load 2 finishes.
  const quint64 numero = ++_numero;
  _loading = true;
  afficher();
  // The results go into locals until the final check, so a load that is no longer current cannot
  // leave half its data in the members.
  const QDate debut = _debut, fin = _fin;
  budgetDepenses::Budget b;
  QString raison;
  try {
    Rows lignes;
    if (_internetOnly == QLatin1String("oui")) {
      // Firm and branch are copied into the called coroutine's parameters, so nothing is read from
      // the screen after the wait; the members are next used past the check below.
      lignes = co_await budgetDepenses::lireEnLigne(debut, fin, _idm, _idSuc);
    } else {
      co_await DatabaseService::instance().database();
      // Needed before the next line, which reads _idm and _idSuc from the screen.
      if (!self) co_return;
      lignes = budgetDepenses::lireLocal(debut, fin, _idm, _idSuc);
    }
    b = budgetDepenses::agreger(lignes);
  } catch (const std::exception& e) {
    raison = texteErreur(e);
    // An empty reason stands for success further down, so an exception without text has to be
    // given one.
    if (raison.isEmpty()) raison = QStringLiteral("erreur inconnue");
    qInfo().noquote() << QStringLiteral("Budget des dépenses : ") + raison;
  }
  // A later load owns the screen: figures of two periods never mix.
  if (!self || numero != _numero) co_return;
  _loading = false;
  _echec = !raison.isEmpty();
  // On failure _budget keeps the figures of the last successful load, and the reason appears above
  // them.
  if (_echec)
    _erreur->setText(QStringLiteral("Erreur de chargement : ") + raison);
  else
    _budget = std::move(b);
  _tableau();
  afficher();
  // Emitted last, so that listeners find the budget, the table and the flags already up to date. A
  // load that was overtaken or whose screen has gone does not emit it.
  Q_EMIT charge();
}

// Derives the whole visible state from the dates, the flags and _budget, so it can be called at
// any moment after construction; the table's cells are left to _tableau.
void BudgetDepensesScreen::afficher() {
  _chipDebut->setText(QStringLiteral("Du ") + budgetDepensesScreen::jour(_debut));
  _chipFin->setText(QStringLiteral("Au ") + budgetDepensesScreen::jour(_fin));
  _progression->setVisible(_loading);
  _erreur->setVisible(_echec && !_loading);
  _pdf->setEnabled(!_budget.vide());
  // After a failure the empty table would read as a real "nothing spent".
  _vide->setText(_loading || _echec ? QString() : QStringLiteral("Aucune dépense sur cette période"));
  // The choice depends on the figures alone: a table already filled stays visible during a reload
  // instead of blinking to an empty page.
  _pile->setCurrentWidget(_budget.vide() ? static_cast<QWidget*>(_vide) : _table);
}

// Rebuilds the table from _budget, with one column per currency after the category and a last row
// for totals. Three categories and two currencies give 4 rows by 3 columns, with TOTAL in row 3.
void BudgetDepensesScreen::_tableau() {
  const auto& b = _budget;
  // Deletes the old items and headers but keeps the dimensions, which is why both counts are set
  // again right after.
  _table->clear();
  _table->setColumnCount(int(b.devises.size()) + 1);
  _table->setRowCount(b.vide() ? 0 : int(b.categories.size()) + 1);
  QFont gras = _table->font();
  gras.setBold(true);
  auto entete = [&](int c, const QString& t) {
    auto* it = new QTableWidgetItem(t);
    it->setFont(gras);
    it->setTextAlignment(Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight));
    _table->setHorizontalHeaderItem(c, it);
  };
  entete(0, QStringLiteral("Catégorie"));
  for (int j = 0; j < b.devises.size(); ++j) entete(j + 1, b.devises[j]);
  // Without figures there is no row to hold even the total, so only the category header remains.
  if (b.vide()) return;
  const int n = int(b.categories.size());
  for (int i = 0; i < n; ++i) {
    _table->setItem(i, 0, new QTableWidgetItem(b.categories[i]));
    for (int j = 0; j < b.devises.size(); ++j) {
      const double v = b.montant(b.categories[i], b.devises[j]);
      // A dash marks zero, whether the pair has no expense or its sum is nil; the totals row
      // always prints a number.
      auto* it = new QTableWidgetItem(v == 0 ? QStringLiteral("—") : montants::formatFr(v));
      it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      _table->setItem(i, j + 1, it);
    }
  }
  // The colour is fixed in the items when they are built, so a theme change requires building them
  // again.
  const QBrush ombre(theme::fondSecondaire());
  auto* total = new QTableWidgetItem(QStringLiteral("TOTAL"));
  total->setFont(gras);
  total->setBackground(ombre);
  _table->setItem(n, 0, total);
  for (int j = 0; j < b.devises.size(); ++j) {
    auto* it = new QTableWidgetItem(montants::formatFr(b.totaux.value(b.devises[j])));
    it->setFont(gras);
    it->setBackground(ombre);
    it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _table->setItem(n, j + 1, it);
  }
  _table->resizeColumnsToContents();
  // The category column takes the remaining width, while the currency columns keep the size just
  // fitted to their contents.
  _table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

void BudgetDepensesScreen::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The TOTAL row's shade follows the theme.
  if (e->type() == QEvent::PaletteChange && _table) _tableau();
}

// Gives an empty string when there is nothing to print or the document fails; the failure is
// logged and does not leave as an exception.
QCoro::Task<QString> BudgetDepensesScreen::_genererPdf() {
  if (_budget.vide()) co_return QString();
  budgetDepenses::EnteteBudget e;
  e.entreprise = _entreprise;
  // An empty branch id means no branch filter in lireLocal, hence the label for all branches.
  e.succursale = _idSuc.isEmpty() ? QStringLiteral("Toutes") : _nomSuccursale;
  e.debut = _debut;
  e.fin = _fin;
  e.edition = horloge::maintenant();
  QByteArray octets;
  try {
    octets = budgetDepenses::pdf(_budget, e);
  } catch (const std::exception& ex) {
    qInfo().noquote() << QStringLiteral("Budget des dépenses PDF : ") + texteErreur(ex);
    co_return QString();
  }
  co_return co_await _showPdfOptions(std::move(octets));
}

// The file is written before the question is asked, since viewing, sharing and saving all start
// from it. Its path is returned whatever the answer, even if the screen was closed in the
// meantime.
QCoro::Task<QString> BudgetDepensesScreen::_showPdfOptions(QByteArray pdf) {
  QPointer<BudgetDepensesScreen> self(this);
  QString fichier;
  try {
    fichier = rapportDepenses::ecrireTemporaire(pdf, QStringLiteral("budget_depenses"));
  } catch (const std::exception& ex) {
    qInfo().noquote() << QStringLiteral("Budget des dépenses PDF : ") + texteErreur(ex);
    co_return QString();
  }
  using rapportDepenses::ActionFichier;
  const ActionFichier a = co_await rapportDepenses::choisirAction(
      this, QStringLiteral("BudgetRapportGenere"), QStringLiteral("Rapport généré"),
      QStringLiteral("Que voulez-vous faire ?"), budgetDepensesScreen::actions());
  // The actions below need the screen as their parent, so nothing is done once it is gone.
  if (!self) co_return fichier;
  if (a == ActionFichier::Afficher) {
    budgetDepensesScreen::ouvrirLecteur(this, fichier);
  } else if (a == ActionFichier::Partager) {
    partage::partagerOuSignaler(this, fichier, QStringLiteral("Budget des dépenses"), QString());
  } else if (a == ActionFichier::Sauvegarder) {
    // An empty path means the copy failed: it is logged and no reader opens. Otherwise the reader
    // shows the saved copy, not the temporary file.
    const QString copie = rapportDepenses::sauvegarderCopie(fichier, QStringLiteral("budget_depenses"));
    if (copie.isEmpty())
      qInfo().noquote() << QStringLiteral("Budget des dépenses : copie impossible de ") + fichier;
    else
      budgetDepensesScreen::ouvrirLecteur(this, copie);
  }
  co_return fichier;
}
