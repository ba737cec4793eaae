/*
 * Loads the mobile-money transactions of a period, narrows them in memory by a search text, shows
 * them in a table and prints the shown ones to a PDF. The filter bar calls filtrer, which starts a
 * new load when the period changed and otherwise only repeats the search; both paths end in
 * dessiner, which sets the widgets from the current state. The loaded list belongs to the screen
 * and the model holds only positions in it, so a replaced list must be searched again before the
 * table is painted.
 */
#include "paiements/transaction_mobile_money_screen.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "impression/rapport_genere.h"
#include "ui/anneau.h"
#include "ui/barre_filtre_periode.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

using transactionsMobileMoney::Transaction;

// The rows that pass the search, as indexes into the loaded list: a keystroke rebuilds only them.
class ModeleTransactions : public QAbstractTableModel {
 public:
  // Keeps the address of the caller's list, not a copy: the list object must stay in place while
  // the model is read, and a change to its contents must be followed by remplacer.
  ModeleTransactions(const QList<Transaction>* toutes, QObject* parent)
      : QAbstractTableModel(parent), _toutes(toutes) {}

  // The swap sits between the two reset calls so that attached views drop what they knew of the
  // old rows, the selection included, and then read the new ones.
  void remplacer(QList<int> rangs) {
    beginResetModel();
    _rangs = std::move(rangs);
    endResetModel();
  }
  const QList<int>& rangs() const { return _rangs; }

  int rowCount(const QModelIndex& parent = {}) const override {
    // A valid parent is a cell, and cells of a flat table have no children; the same holds for the
    // columns.
    return parent.isValid() ? 0 : int(_rangs.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 8; }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    static const QStringList kEntetes{QStringLiteral("Date"),      QStringLiteral("Client"),
                                      QStringLiteral("Téléphone"), QStringLiteral("Réseau"),
                                      QStringLiteral("Montant"),   QStringLiteral("Devise"),
                                      QStringLiteral("Référence"), QStringLiteral("Statut")};
    if (o != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return kEntetes.value(section);
    if (role == Qt::TextAlignmentRole && section == 4) return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
  }

  QVariant data(const QModelIndex& index, int role) const override {
    // The row is checked against the filtered positions, then translated: with positions {2, 5},
    // row 1 shows element 5 of the loaded list.
    if (!index.isValid() || index.row() >= _rangs.size()) return {};
    const Transaction& t = _toutes->at(_rangs.at(index.row()));
    if (role == Qt::DisplayRole) {
      switch (index.column()) {
        case 0:
          return t.dateAffichee;
        case 1:
          return t.client;
        case 2:
          return t.telephoneNational();
        case 3:
          return t.reseau;
        case 4:
          return t.montantAffiche;
        case 5:
          return t.devise;
        case 6:
          return t.reference;
        case 7:
          return t.statut();
      }
      return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == 4) return int(Qt::AlignRight | Qt::AlignVCenter);
    // The transaction id has no column of its own and is shown only as the tooltip of the
    // reference.
    if (role == Qt::ToolTipRole && index.column() == 6) return t.id;
    if (role == Qt::ForegroundRole && index.column() == 7) {
      const theme::Couleurs& c = theme::couleurs();
      // The colour follows the raw code and not the displayed status: "0" is success, "1" is
      // error, and any other value, an empty one included, takes the attention colour.
      return t.code == QLatin1String("0") ? c.succes : t.code == QLatin1String("1") ? c.erreur : c.attention;
    }
    return {};
  }

 private:
  const QList<Transaction>* _toutes;
  QList<int> _rangs;
};

// Cells drawn as plain text in the model's colour and alignment: the list of thousands of rows is
// redrawn on every keystroke, and the style's full item drawing made that redraw the slow part.
class DelegueTransactions : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class's paint is not called, so only the roles read here have an effect: an icon,
  // font or background role added to the model would not appear.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool choisie = option.state & QStyle::State_Selected;
    if (choisie) p->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    const QVariant couleur = index.data(Qt::ForegroundRole);
    // Selection wins over the status colour, which might not be legible on the highlight.
    p->setPen(choisie             ? option.palette.color(QPalette::HighlightedText)
              : couleur.isValid() ? couleur.value<QColor>()
                                  : option.palette.color(QPalette::Text));
    QFont f = option.font;
    if (index.column() == 7) f.setBold(true);
    p->setFont(f);
    const QRect r = option.rect.adjusted(6, 0, -6, 0);
    const QString texte = index.data(Qt::DisplayRole).toString();
    const QFontMetrics fm(f);
    // Only the presence of the alignment role counts, not its value: a centred column added to the
    // model would still be painted to the right.
    const int alignement =
        index.data(Qt::TextAlignmentRole).isValid() ? int(Qt::AlignRight) : int(Qt::AlignLeft);
    // The text is shortened only when it is too wide, which spares the elision work for the
    // others. A cell 110 pixels wide leaves 98 for text after the two margins of 6.
    p->drawText(
        r, alignement | Qt::AlignVCenter | Qt::TextSingleLine,
        fm.horizontalAdvance(texte) > r.width() ? fm.elidedText(texte, Qt::ElideRight, r.width()) : texte);
  }
};

TransactionMobileMoneyScreen::TransactionMobileMoneyScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TransactionMobileMoneyScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Transactions Mobile Money"), &droite));
  _pdf = new BoutonOccupe(QStringLiteral("PDF"), this);
  _pdf->setObjectName(QStringLiteral("boutonPdf"));
  _pdf->setToolTip(QStringLiteral("Imprimer les transactions affichées"));
  connect(_pdf, &QPushButton::clicked, this,
          [this] { lancerTache(imprimer(), QStringLiteral("PDF transactions mobile money")); });
  droite->addWidget(_pdf);

  auto* corps = new QWidget(this);
  auto* l = disposition::colonne(corps, {16, 12, 16, 12}, 8);
  _barre = new BarreFiltrePeriode(
      QStringLiteral("Client, téléphone, réseau, montant..."), [this](const FiltrePeriode& f) { filtrer(f); },
      corps);
  l->addWidget(_barre);
  _message = libelle::simple(QString(), corps, "erreur");
  _message->setObjectName(QStringLiteral("messageErreur"));
  _message->setWordWrap(true);
  _message->hide();
  l->addWidget(_message);

  // The order of the pages matters, since dessiner selects them by number: 0 the wait, 1 the empty
  // notice, 2 the table.
  _pile = new QStackedWidget(corps);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  auto* vide = libelle::simple(QStringLiteral("Aucune transaction trouvée"), _pile, "discret");
  vide->setObjectName(QStringLiteral("aucuneTransaction"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  _modele = new ModeleTransactions(&_toutes, this);
  _table = new QTableView(_pile);
  _table->setObjectName(QStringLiteral("tableTransactions"));
  _table->setModel(_modele);
  _table->setItemDelegate(new DelegueTransactions(_table));
  _table->setSelectionBehavior(QAbstractItemView::SelectRows);
  _table->setSelectionMode(QAbstractItemView::SingleSelection);
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->setAlternatingRowColors(true);
  _table->setWordWrap(false);
  _table->verticalHeader()->hide();
  _table->verticalHeader()->setDefaultSectionSize(30);
  _table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  QHeaderView* h = _table->horizontalHeader();
  h->setHighlightSections(false);
  // Widths in column order; 0 marks the columns that share the remaining space, here the client
  // and the reference.
  const int largeurs[] = {130, 0, 120, 110, 110, 70, 0, 100};
  for (int i = 0; i < 8; ++i) {
    if (largeurs[i] > 0) {
      h->setSectionResizeMode(i, QHeaderView::Interactive);
      h->resizeSection(i, largeurs[i]);
    } else {
      h->setSectionResizeMode(i, QHeaderView::Stretch);
    }
  }
  _pile->addWidget(_table);
  l->addWidget(_pile, 1);
  racine->addWidget(corps, 1);

  // The search field is found by the object name given to it elsewhere; if that name changes, the
  // lookup yields null.
  clavier::premierFocus(this, _barre->findChild<QLineEdit*>(QStringLiteral("recherche_periode")));
  clavier::retour(this);
  _barre->afficher(_filtre, 0);
  // Must stay after the widgets are built: a QCoro task runs at once up to its first suspension,
  // so charger already calls dessiner, which uses the bar, message, stack, model and button,
  // before the constructor returns.
  lancerTache(charger(), QStringLiteral("Transactions mobile money"));
}

TransactionMobileMoneyScreen::~TransactionMobileMoneyScreen() = default;

void TransactionMobileMoneyScreen::filtrer(const FiltrePeriode& filtre) {
  // Compared before _filtre is overwritten, otherwise the period would always seem unchanged.
  const bool recharger = !filtre.memePeriode(_filtre);
  _filtre = filtre;
  if (recharger) {
    lancerTache(charger(), QStringLiteral("Transactions mobile money"));
    return;
  }
  // A search typed during a load works on the rows already held; the load applies it again to the
  // new rows when it ends, as it reads the text from _filtre.
  appliquerRecherche();
}

QCoro::Task<> TransactionMobileMoneyScreen::charger() {
  QPointer<TransactionMobileMoneyScreen> self(this);
  // Numbers the request so its answer can be recognised: if the period changes while request 1
  // waits, _demande becomes 2 and answer 1 leaves without touching _chargement, which stays true
  // for request 2. The guarded pointer covers a screen destroyed during the wait and is tested
  // before any member is read.
  const int demande = ++_demande;
  _chargement = true;
  ++_chargements;
  dessiner();
  transactionsMobileMoney::Chargement c = co_await transactionsMobileMoney::charger(_filtre.bornes());
  // Only the answer to the latest period counts; an older one arriving late is dropped.
  if (!self || demande != _demande) co_return;
  _chargement = false;
  _erreur = c.erreur;
  // A failed load keeps the earlier rows. After a successful one the model's positions still refer
  // to the old list, so the search must follow with no suspension in between.
  if (c.ok()) _toutes = std::move(c.lignes);
  appliquerRecherche();
  Q_EMIT chargementTermine();
}

void TransactionMobileMoneyScreen::appliquerRecherche() {
  // The rows were flattened once when read: a keystroke only looks for the search in them.
  const QString q = FiltrePeriode::_plat(_filtre.recherche());
  // Positions are collected in ascending order, so the table keeps the order of the loaded list.
  QList<int> rangs;
  rangs.reserve(_toutes.size());
  for (int i = 0; i < _toutes.size(); ++i)
    if (_toutes.at(i).trouve(q)) rangs.append(i);
  _modele->remplacer(std::move(rangs));
  dessiner();
}

void TransactionMobileMoneyScreen::dessiner() {
  _barre->afficher(_filtre, int(_modele->rangs().size()));
  // Kept rows belong to the period loaded before: the summary above them names the new one.
  _message->setText(
      _erreur.isEmpty() || _toutes.isEmpty()
          ? _erreur
          : _erreur + QStringLiteral("\nLes transactions affichées sont celles du chargement précédent."));
  _message->setVisible(!_erreur.isEmpty());
  // The wait page appears only when there is nothing to show yet; a reload over existing rows
  // leaves them visible. With rows loaded but none matching the search, the empty notice is
  // chosen, even during a load.
  if (_chargement && _toutes.isEmpty())
    _pile->setCurrentIndex(0);
  else
    _pile->setCurrentIndex(_modele->rangs().isEmpty() ? 1 : 2);
  _pdf->setEnabled(!_modele->rangs().isEmpty());
}

// Returns copies in table order, so the result does not change if a later load replaces the list.
QList<Transaction> TransactionMobileMoneyScreen::lignesAffichees() const {
  QList<Transaction> r;
  r.reserve(_modele->rangs().size());
  for (int i : _modele->rangs()) r.append(_toutes.at(i));
  return r;
}

QCoro::Task<> TransactionMobileMoneyScreen::imprimer() {
  // Ignores a call made while the button is still marked busy.
  if (_pdf->estOccupe()) co_return;
  QPointer<TransactionMobileMoneyScreen> self(this);
  const auto& p = PreferencesStore::instance();
  const transactionsMobileMoney::EntetePdf e{p.texte(QStringLiteral("entreprise")),
                                             preference::nomSuccursale(), _filtre.resume(),
                                             horloge::maintenant()};
  _pdf->setOccupe(true);
  QString copie;
  // The button is released on both the failing and the normal path, or the guard at the top would
  // refuse later prints.
  try {
    copie = rapportGenere::ecrireCopieTravail(transactionsMobileMoney::pdf(lignesAffichees(), e),
                                              QStringLiteral("transactions_mobile_money"));
  } catch (const std::exception& ex) {
    _pdf->setOccupe(false);
    BarreMessage::montrer(this, QStringLiteral("Erreur lors de la génération du PDF: ") + texteErreur(ex),
                          4000, theme::kRougeErreur);
    co_return;
  }
  _pdf->setOccupe(false);
  // Writing can also fail without an exception, which shows as an empty result.
  if (copie.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Impossible d'écrire le PDF."), 4000, theme::kRougeErreur);
    co_return;
  }
  // The only suspension of this coroutine, reached with the button already released; no member is
  // used after it, so the screen may close meanwhile.
  co_await rapportGenere::proposer(self.data(), copie, QStringLiteral("transactions_mobile_money"));
}
