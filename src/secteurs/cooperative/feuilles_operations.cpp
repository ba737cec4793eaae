/*
 * Builds two modal sheets over the operations screen: a searchable history of operations with
 * reprint and delete, and a read-only statement of the member's savings and credit accounts. Both
 * load their rows in a coroutine started from the constructor. The coroutines hold the sheet and
 * the screen's state through QPointer, so after a wait the sheet is tested before it is touched.
 * In the history, loading and typing both end in `montrer`, which picks the page and writes the
 * footer, and a successful deletion loads the list again. The statement loads once and replaces
 * its waiting label with either tables and totals or an error.
 */
#include "secteurs/cooperative/feuilles_operations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/cooperative/operations_cooperative.h"
#include "secteurs/cooperative/suivi_operations.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/defilement.h"
#include "ui/libelle.h"
#include "ui/modele_lignes_brutes.h"
#include "ui/police.h"
#include "ui/question_confirmation.h"
#include "ui/saisie.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
namespace so = suiviOperations;
}  // namespace

namespace feuillesOperations {
namespace {
QString ouNA(const QString& t) { return t.isEmpty() ? QStringLiteral("N/A") : t; }

// Any type not named here, an empty one included, takes the blue of the last line. The card's
// border, band, icon, heading, number and amount all derive from this one colour.
QColor couleurType(const QString& type) {
  if (type == u"Epargne" || type == u"Cotisation") return QColor(0x2E, 0x7D, 0x32);
  if (type == u"Credit") return QColor(0xEF, 0x6C, 0x00);
  return QColor(0x19, 0x76, 0xD2);
}

// An operation code outside the four named ones still gets a sign, the double arrow.
QString iconeOperation(const QString& op) {
  if (op == u"depot") return QStringLiteral("↓");
  if (op == u"retrait") return QStringLiteral("↑");
  if (op == u"octroi") return QStringLiteral("+");
  if (op == u"rembours") return QStringLiteral("▭");
  return QStringLiteral("⇄");
}

// Shared by the card and the deletion question, so both show the same text for a row.
QString montant(const Row& r) {
  return montants::formatMontant(operationsCooperative::nombre(r.value(QStringLiteral("montant"))),
                                 enTexte::champ(r, "devise"));
}

// Height of the card alone. `sizeHint` adds 10 pixels, which painting and hit testing take back as
// 5 above and 5 below: a row of 160 holds a card of 150.
constexpr int kHauteurCarte = 150;

// The two buttons at the foot of a card, from its right edge.
QRect boutonReimprimer(const QRect& carte, bool admin) {
  // For an admin the button moves left by 118, the delete button's 108 plus a gap of 10. With
  // `carte.right()` at 400, the delete button starts at x 278 and this one covers 156 to 267;
  // without the delete button it covers 274 to 385.
  const int droite = carte.right() - 14 - (admin ? 118 : 0);
  return QRect(droite - 112, carte.bottom() - 34, 112, 26);
}
// Keeps the same 14-pixel right margin and the same top and height as the reprint button, so the
// two stand in line.
QRect boutonSupprimer(const QRect& carte) {
  return QRect(carte.right() - 14 - 108, carte.bottom() - 34, 108, 26);
}

// The cards of the history, painted: the header band in the type's colour, then the amounts and references.
class DelegueHistorique : public QStyledItemDelegate {
 public:
  // `modele` is borrowed and must outlive the delegate. `action` receives the clicked row and a
  // flag: true asks for deletion, false for a reprint.
  DelegueHistorique(ModeleLignesBrutes* modele, bool admin, std::function<void(const Row&, bool)> action,
                    QObject* parent)
      : QStyledItemDelegate(parent), _modele(modele), _admin(admin), _action(std::move(action)) {}

  // The height is the same for every row, which the list's uniform item sizes rely on. A height
  // that varied with the row would need that setting removed.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    return {std::max(0, o.rect.width()), feuillesOperations::kHauteurCarte + 10};
  }

  // The card has no child widgets: everything, buttons included, is drawn here at offsets from
  // `carte`. Moving a button means changing its rectangle function, which `editorEvent` reads too.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const Row& l = _modele->ligne(i.row());
    const auto& c = theme::couleurs();
    const QColor teinte = couleurType(enTexte::champ(l, "type"));
    // The view draws its other rows with the same painter, so the font, pen, brush and render hint
    // changed below must be undone by the `restore` at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // These insets must equal those in `editorEvent`, or clicks would fall beside the painted
    // buttons.
    const QRect carte = o.rect.adjusted(4, 5, -4, -5);
    QPainterPath face;
    // The half-pixel inset centres a 1-pixel outline on the pixel grid, which keeps the straight
    // edges sharp under antialiasing.
    face.addRoundedRect(QRectF(carte).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p->fillPath(face, c.surface);
    QColor bord = teinte;
    bord.setAlphaF(0.3);
    // The focus ring needs both the focused row and an active window, so it goes away when another
    // window takes over.
    const bool focus = (o.state & QStyle::State_HasFocus) && (o.state & QStyle::State_Active);
    p->setPen(focus ? QPen(c.anneau, 2) : QPen(bord, 1));
    p->drawPath(face);
    // Header band.
    QColor bande = teinte;
    bande.setAlphaF(0.1);
    QPainterPath haut;
    haut.addRoundedRect(QRectF(carte.left() + 1, carte.top() + 1, carte.width() - 2, 46), 11, 11);
    p->fillPath(haut, bande);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::white);
    const QRectF badge(carte.left() + 12, carte.top() + 8, 30, 30);
    p->drawEllipse(badge);
    QFont f = o.font;
    QFont gras = f;
    gras.setBold(true);
    p->setPen(teinte);
    p->setFont(gras);
    const QString op = enTexte::champ(l, "operation");
    p->drawText(badge, Qt::AlignCenter, iconeOperation(op));
    // The 220 is the 52 pixels at the left, taken by the badge and its margin, plus 168 kept at
    // the right for the operation number.
    p->drawText(QRect(carte.left() + 52, carte.top() + 6, carte.width() - 220, 18),
                Qt::AlignLeft | Qt::AlignVCenter, libellesCodes::libelleCode(op).toUpper());
    p->setFont(f);
    p->setPen(c.discret);
    p->drawText(QRect(carte.left() + 52, carte.top() + 24, carte.width() - 220, 18),
                Qt::AlignLeft | Qt::AlignVCenter, enTexte::champ(l, "date_operation"));
    p->setPen(teinte);
    // Shortened in the middle, so that both the start and the end of a long number stay readable.
    // The 158 given to the elision is the width of the rectangle and must change with it.
    p->drawText(
        QRect(carte.right() - 170, carte.top() + 8, 158, 30), Qt::AlignRight | Qt::AlignVCenter,
        QFontMetrics(f).elidedText(QStringLiteral("#") + enTexte::champ(l, "iu"), Qt::ElideMiddle, 158));
    // Body.
    const auto paire = [&](int x, int y, int largeur, const QString& titre, const QString& valeur,
                           bool droite) {
      // The title takes 16 pixels and the value 18 below it, so a pair is 34 high. The lambda
      // leaves the painter with the bold font and the text colour; whatever is drawn after it has
      // to set its own.
      const Qt::Alignment a = (droite ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
      p->setFont(f);
      p->setPen(c.discret);
      p->drawText(QRect(x, y, largeur, 16), a, titre);
      p->setFont(gras);
      p->setPen(c.texte);
      p->drawText(QRect(x, y + 16, largeur, 18), a,
                  QFontMetrics(gras).elidedText(valeur, Qt::ElideRight, largeur));
    };
    // Takes off the 14-pixel margin on both sides, then halves the rest: a card 400 wide gives two
    // columns of 186.
    const int moitie = (carte.width() - 28) / 2;
    paire(carte.left() + 14, carte.top() + 52, moitie, QStringLiteral("Type"),
          ouNA(enTexte::champ(l, "type")), false);
    p->setFont(gras);
    p->setPen(teinte);
    p->drawText(QRect(carte.left() + 14 + moitie, carte.top() + 54, moitie, 30),
                Qt::AlignRight | Qt::AlignVCenter, feuillesOperations::montant(l));
    paire(carte.left() + 14, carte.top() + 86, moitie, QStringLiteral("N° Compte"),
          ouNA(enTexte::champ(l, "numero_compte")), false);
    paire(carte.left() + 14 + moitie, carte.top() + 86, moitie, QStringLiteral("Produit"),
          ouNA(enTexte::champ(l, "nom_produit")), true);
    p->setFont(f);
    // Unlike the account and the product, an empty payment mode is left out altogether instead of
    // showing N/A.
    if (const QString mode = enTexte::champ(l, "mode_paiement"); !mode.isEmpty()) {
      p->setPen(c.discret);
      p->drawText(QRect(carte.left() + 14, carte.bottom() - 34, moitie, 26), Qt::AlignLeft | Qt::AlignVCenter,
                  QStringLiteral("💳 Mode: ") + mode);
    }
    p->setPen(c.lien);
    p->drawText(boutonReimprimer(carte, _admin), Qt::AlignCenter, QStringLiteral("🖨 Réimprimer"));
    if (_admin) {
      p->setPen(c.erreur);
      p->drawText(feuillesOperations::boutonSupprimer(carte), Qt::AlignCenter,
                  QStringLiteral("🗑 Supprimer"));
    }
    p->restore();
  }

  // The buttons are only painted, so a click is recognised by testing the release position against
  // the rectangles `paint` used. True tells the view that the event was handled; a release
  // elsewhere on the card returns false.
  bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    if (e->type() != QEvent::MouseButtonRelease) return false;
    const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
    const QRect carte = o.rect.adjusted(4, 5, -4, -5);
    // Holds its own copy of the row, so that it stays valid whatever the action does to the model.
    const Row l = _modele->ligne(i.row());
    if (boutonReimprimer(carte, _admin).contains(pos)) {
      _action(l, false);
      return true;
    }
    // The reprint button is tested first because, for a user who is not an admin, it covers the
    // whole of this rectangle.
    if (_admin && feuillesOperations::boutonSupprimer(carte).contains(pos)) {
      _action(l, true);
      return true;
    }
    return false;
  }

 private:
  ModeleLignesBrutes* _modele;
  bool _admin;
  std::function<void(const Row&, bool)> _action;
};

QCoro::Task<LignesBrutes> charger(QPointer<OperationsScreenState> etat) {
  co_return co_await so::getAllOperations(etat);
}

// `facteur` multiplies the point size of the label's font: 10 points become 11.5 by default, while
// 1.0 only makes the text bold.
QLabel* titre(const QString& t, QWidget* parent, double facteur = 1.15) {
  auto* l = libelle::simple(t, parent);
  QFont f = l->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * facteur);
  l->setFont(f);
  return l;
}

// `part` is the share of the window's height, and the width stops at 760. A window of 1200 by 800
// with 0.9 gives a sheet of 760 by 720; a window 500 wide gives 500.
QDialog* cadreFeuille(QDialog* d, QWidget* ecran, double part) {
  d->setModal(true);
  const QWidget* w = ecran->window();
  d->resize(std::min(760, w->width()), int(w->height() * part));
  return d;
}

// The sheet's header: the icon, the title over its line, the close button.
QHBoxLayout* entete(QDialog* d, const QString& icone, const QString& titre, const QString& sous) {
  // Created without a parent: the caller must add the returned layout to its own, which then owns
  // it. The labels and the button belong to the dialog from the start.
  auto* h = new QHBoxLayout;
  auto* i = new QLabel(icone, d);
  i->setAlignment(Qt::AlignCenter);
  i->setFixedSize(40, 40);
  i->setStyleSheet(QStringLiteral("background: rgba(25,118,210,0.12); border-radius: 8px;"));
  h->addWidget(i);
  auto* t = new QVBoxLayout;
  t->addWidget(feuillesOperations::titre(titre, d));
  auto* s = libelle::simple(sous, d, "discret");
  t->addWidget(s);
  h->addLayout(t, 1);
  auto* fermer = bouton::simple(QStringLiteral("✕"), d, {}, QStringLiteral("fermerFeuille"));
  fermer->setAccessibleName(QStringLiteral("Fermer"));
  fermer->setFlat(true);
  QObject::connect(fermer, &QPushButton::clicked, d, &QDialog::reject);
  h->addWidget(fermer);
  return h;
}
}  // namespace
}  // namespace feuillesOperations

// The field, pages, model and footer labels must all exist before the final `recharger`, which
// uses them at once.
FeuilleHistoriqueOperations::FeuilleHistoriqueOperations(QWidget* ecran, OperationsScreenState* etat,
                                                         OuvrirRecu ouvrirRecu)
    : QDialog(ecran->window()), _etat(etat), _ouvrirRecu(std::move(ouvrirRecu)) {
  setObjectName(QStringLiteral("HistoriqueOperations"));
  feuillesOperations::cadreFeuille(this, ecran, 0.9);
  auto* l = new QVBoxLayout(this);
  l->addLayout(feuillesOperations::entete(this, QStringLiteral("🕘"),
                                          QStringLiteral("Historique des opérations"),
                                          QStringLiteral("Toutes les transactions")));
  _champ = saisie::champ(this, QStringLiteral("rechercheHistorique"),
                         QStringLiteral("Rechercher par N° opération, montant, date..."));
  _champ->setClearButtonEnabled(true);
  l->addWidget(_champ);
  // The pages are chosen by number elsewhere, so the order of the `addWidget` calls matters: 0 is
  // the waiting text, 1 the list, 2 the message for an empty list or a failure.
  _pile = new QStackedWidget(this);
  auto* attente = new QLabel(QStringLiteral("Chargement des opérations..."), _pile);
  attente->setAlignment(Qt::AlignCenter);
  _pile->addWidget(attente);
  _modele = new ModeleLignesBrutes(
      [](const QVariantList& v, int role) -> QVariant {
        // The delegate paints from the row itself and does not ask for this text. It gives
        // assistive tools a short reading of the card, the operation followed by its amount.
        if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
        const auto& c = so::kColonnesHistorique;
        // The positions are looked up once and kept for all later calls, so the column list must
        // not change while the program runs. `value` yields an empty variant for a position
        // outside the row, so a short row does not break the reading.
        static const qsizetype op = c.indexOf(QStringLiteral("operation")),
                               montant = c.indexOf(QStringLiteral("montant")),
                               devise = c.indexOf(QStringLiteral("devise"));
        return libellesCodes::libelleCode(enTexte::valeur(v.value(op))) + QStringLiteral(", ") +
               montants::formatMontant(operationsCooperative::nombre(v.value(montant)),
                                       enTexte::valeur(v.value(devise)));
      },
      this);
  _liste = new QListView(_pile);
  _liste->setObjectName(QStringLiteral("listeHistorique"));
  _liste->setModel(_modele);
  // Lets the view measure one row and reuse its size for the rest, which holds because the
  // delegate gives a constant height.
  _liste->setUniformItemSizes(true);
  _liste->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _liste->setMouseTracking(true);
  _liste->setProperty("role", "transparent");
  // Read once, here: a role that changes while the sheet is open does not alter its buttons.
  const bool admin = etat->_role == QLatin1String("Admin");
  // The callback captures `this`. The delegate belongs to the list, which belongs to the sheet, so
  // it does not outlive what it calls.
  _liste->setItemDelegate(new feuillesOperations::DelegueHistorique(
      _modele, admin,
      [this](const Row& r, bool supprimer) {
        if (supprimer)
          confirmerSuppression(r);
        else
          reimprimer(r);
      },
      _liste));
  _pile->addWidget(_liste);
  auto* vide = new QWidget(_pile);
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch();
  _vide = new QLabel(vide);
  _vide->setObjectName(QStringLiteral("historiqueVide"));
  _vide->setAlignment(Qt::AlignCenter);
  // The message repeats the typed search or an error's text, which must appear as written and not
  // be read as markup.
  _vide->setTextFormat(Qt::PlainText);
  _vide->setWordWrap(true);
  lv->addWidget(_vide);
  _effacer =
      bouton::simple(QStringLiteral("Effacer la recherche"), vide, {}, QStringLiteral("effacerRecherche"));
  lv->addWidget(_effacer, 0, Qt::AlignHCenter);
  lv->addStretch();
  _pile->addWidget(vide);
  l->addWidget(_pile, 1);
  auto* pied = new QHBoxLayout;
  _total = new QLabel(this);
  _total->setObjectName(QStringLiteral("totalHistorique"));
  _resultats = new QLabel(this);
  _resultats->setObjectName(QStringLiteral("resultatsHistorique"));
  pied->addWidget(_total, 1);
  pied->addWidget(_resultats);
  l->addLayout(pied);
  // The search is lowered once here and kept for the comparisons; the field keeps the user's own
  // spelling, which the message for no result quotes.
  connect(_champ, &QLineEdit::textChanged, this, [this](const QString& t) {
    _recherche = t.toLower();
    filtrer();
  });
  // Clearing the field emits `textChanged`, so the list is filtered again through the connection
  // above, with no further call.
  connect(_effacer, &QPushButton::clicked, _champ, &QLineEdit::clear);
  recharger();
}

// Each call takes a new number, and a load whose number is no longer the latest is dropped. If
// load 1 is still running when a deletion starts load 2, load 1 finds 1 against 2 and leaves the
// list alone, whichever ends first.
void FeuilleHistoriqueOperations::recharger() {
  _pile->setCurrentIndex(0);
  _total->clear();
  _resultats->clear();
  const int n = ++_chargement;
  QPointer<FeuilleHistoriqueOperations> self(this);
  QPointer<OperationsScreenState> etat = _etat;
  // The lambda captures nothing and gets all it needs as parameters. Parameters are copied into
  // the coroutine's frame, while captures would die with the temporary lambda at the first
  // suspension.
  lancerTache(
      [](QPointer<FeuilleHistoriqueOperations> f, QPointer<OperationsScreenState> e, int n) -> QCoro::Task<> {
        LignesBrutes lignes;
        QString echec;
        try {
          lignes = co_await feuillesOperations::charger(e);
        } catch (const std::exception& ex) {
          echec = texteErreur(ex);
        }
        // The sheet may have been destroyed during the wait, so `f` is tested before its counter
        // is read.
        if (!f || n != f->_chargement) co_return;
        // A failure shares page 2 with the empty list but hides the clear button, since clearing
        // the search would not help. The footer stays blank because `montrer` is not reached.
        if (!echec.isEmpty()) {
          f->_vide->setText(QStringLiteral("⚠️\nImpossible de charger les opérations : ") + echec);
          f->_effacer->hide();
          f->_pile->setCurrentIndex(2);
          co_return;
        }
        // Read after the wait, so that text typed during the load applies to the new rows.
        const QString recherche = f->_recherche;
        f->_modele->remplacer(std::move(lignes),
                              [&recherche](const QVariantList& v) { return so::correspond(v, recherche); });
        f->montrer();
      }(self, etat, n),
      QStringLiteral("Historique des opérations"));
}

// Works on the rows already loaded and asks for nothing new.
void FeuilleHistoriqueOperations::filtrer() {
  const QString recherche = _recherche;
  _modele->filtrer([&recherche](const QVariantList& v) { return so::correspond(v, recherche); });
  montrer();
}

// Must follow every change of the rows or of the search, since the page, the message and the
// footer are all derived here from the model's present state.
void FeuilleHistoriqueOperations::montrer() {
  // Counts all loaded rows, whatever the filter hides, while `rowCount` below tells whether any
  // remain visible.
  const qsizetype total = _modele->lignes().lignes.size();
  if (_modele->rowCount() == 0) {
    _vide->setText(_recherche.isEmpty()
                       ? QStringLiteral("📥\nAucune opération trouvée")
                       : QStringLiteral("🔍\nAucun résultat pour \"") + _champ->text() + QLatin1Char('"'));
    // With no search there is nothing to clear, so the button shows only when a search left the
    // list empty.
    _effacer->setVisible(!_recherche.isEmpty());
    _pile->setCurrentIndex(2);
  } else {
    _pile->setCurrentIndex(1);
  }
  _total->setText(QStringLiteral("Total: ") + QString::number(total) + QStringLiteral(" opération(s)"));
  if (_recherche.isEmpty()) {
    _resultats->clear();
  } else {
    int n = 0;
    // The footer's figure comes from `correspondPied` run over all loaded rows, not from the
    // number of cards shown, which `correspond` decides.
    for (const QVariantList& v : _modele->lignes().lignes)
      if (so::correspondPied(v, _recherche)) ++n;
    _resultats->setText(QString::number(n) + QStringLiteral(" résultat(s)"));
  }
}

// Joins what `montrer` last wrote, for example "Total: 12 opération(s) | 3 résultat(s)". Without a
// search the second part is blank and the bar is left out.
QString FeuilleHistoriqueOperations::pied() const {
  return _resultats->text().isEmpty() ? _total->text()
                                      : _total->text() + QStringLiteral(" | ") + _resultats->text();
}

// The branch name comes from the screen's state, so nothing happens once that state is gone. The
// `try` covers both building the receipt's data and opening it.
void FeuilleHistoriqueOperations::reimprimer(const Row& ligne) {
  if (!_etat) return;
  try {
    const QVariantMap t = so::transactionReimpression(ligne, _etat->membreNomSuccursale);
    _ouvrirRecu(t, this);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur lors de la réimpression: ") + texteErreur(e), 4000, this);
  }
}

// The question's text is composed before the task starts, and the row travels by value, so the
// deletion concerns the row that was clicked even if the list changes meanwhile.
void FeuilleHistoriqueOperations::confirmerSuppression(const Row& ligne) {
  QPointer<FeuilleHistoriqueOperations> self(this);
  QPointer<OperationsScreenState> etat = _etat;
  const QString texte = QStringLiteral("Voulez-vous vraiment supprimer cette opération ?\n\nOpération: ") +
                        libellesCodes::libelleCode(enTexte::champ(ligne, "operation")) +
                        QStringLiteral("\nMontant: ") + feuillesOperations::montant(ligne);
  lancerTache(
      [](QPointer<FeuilleHistoriqueOperations> f, QPointer<OperationsScreenState> e, Row l,
         QString texte) -> QCoro::Task<> {
        if (!f) co_return;
        const bool oui = co_await questionConfirmation::demander(
            f, QStringLiteral("ConfirmerSuppressionOperation"), QStringLiteral("⚠ Confirmation"), texte,
            QStringLiteral("Annuler"), QStringLiteral("Supprimer"));
        // A refusal, or a sheet destroyed while the question was open, ends the task before
        // anything is deleted.
        if (!oui || !f) co_return;
        try {
          co_await so::supprimerOperationHybride(e, l);
        } catch (const std::exception& ex) {
          // After a failure the list is left as it is, with no reload and no sending.
          if (f) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(ex), 4000, f);
          co_return;
        }
        if (!f) co_return;
        Avis::succes(QStringLiteral("Opération supprimée avec succès"), 4000, f);
        // Reads the list again instead of taking out the one row, so the cards and the total
        // reflect what is now stored.
        f->recharger();
        // The sending runs as a task of its own, so the notice and the reload do not wait for it.
        // It gets the member's identifier by value and no longer depends on the state.
        if (e)
          lancerTache([](QString m) -> QCoro::Task<> { co_await so::envoiOperations(m); }(e->membreIu),
                      QStringLiteral("Envoi des opérations"));
      }(self, etat, ligne, texte),
      QStringLiteral("Suppression d'opération"));
}

// The waiting label goes into the same layout that later receives the result; `afficher` and
// `afficherErreur` both empty that layout first.
FeuilleSituationMembre::FeuilleSituationMembre(QWidget* ecran, OperationsScreenState* etat)
    : QDialog(ecran->window()), _etat(etat) {
  setObjectName(QStringLiteral("SituationMembre"));
  feuillesOperations::cadreFeuille(this, ecran, 0.8);
  auto* l = new QVBoxLayout(this);
  l->addLayout(feuillesOperations::entete(this, QStringLiteral("◔"), QStringLiteral("Situation financière"),
                                          etat->membreNomComplet));
  auto* defile = defilement::zone(this);
  auto* porteur = surface::fond(defile, "transparent");
  _corps = new QVBoxLayout(porteur);
  auto* attente = libelle::simple(QStringLiteral("Chargement de la situation..."), porteur, {},
                                  QStringLiteral("chargementSituation"));
  attente->setAlignment(Qt::AlignCenter);
  _corps->addWidget(attente);
  defile->setWidget(porteur);
  l->addWidget(defile, 1);
  QPointer<FeuilleSituationMembre> self(this);
  lancerTache(
      [](QPointer<FeuilleSituationMembre> f, QPointer<OperationsScreenState> e) -> QCoro::Task<> {
        try {
          // `afficher` is called inside the `try`, so an exception raised while building the
          // tables also ends up as the error text.
          const auto [epargne, credit] = co_await so::chargerSituationComptes(e);
          if (f) f->afficher(epargne, credit);
        } catch (const std::exception& ex) {
          if (f) f->afficherErreur(texteErreur(ex));
        }
      }(self, etat),
      QStringLiteral("Situation du membre"));
}

namespace feuillesOperations {
namespace {
// The account's number, product and currency, then its amount columns and its balance, in bold.
QTableWidget* tableauSituation(QWidget* parent, const Rows& lignes, const QStringList& entetes,
                               std::initializer_list<const char*> colonnes, double (*solde)(const Row&)) {
  // Three fixed columns come before the amounts, so this is the index of the balance: 5 with the
  // two savings amounts, 6 with the three credit ones. `entetes` must therefore hold `dernier` + 1
  // labels, 6 or 7. The balance is computed by `solde`, not read from a column.
  const int dernier = 3 + int(colonnes.size());
  auto* t = new QTableWidget(int(lignes.size()), dernier + 1, parent);
  t->setHorizontalHeaderLabels(entetes);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  t->horizontalHeader()->setStretchLastSection(true);
  QFont gras = t->font();
  gras.setBold(true);
  for (int i = 0; i < lignes.size(); ++i) {
    const Row& r = lignes[i];
    const auto montant = [&](const char* c) {
      return montants::formatFr(operationsCooperative::nombre(r.value(QString::fromLatin1(c))));
    };
    QStringList cellules{enTexte::champ(r, "numero_compte"), enTexte::champ(r, "nom_produit"),
                         enTexte::champ(r, "devise")};
    for (const char* c : colonnes) cellules << montant(c);
    cellules << montants::formatFr(solde(r));
    for (int c = 0; c < cellules.size(); ++c) {
      auto* item = new QTableWidgetItem(cellules[c]);
      // From index 3 on, the cells hold amounts, aligned right so that their digits can be
      // compared down the column.
      if (c >= 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == dernier) item->setFont(gras);
      t->setItem(i, c, item);
    }
  }
  // Makes the table as tall as its rows, so the sheet's own scroll area does the vertical
  // scrolling. With a header of 25 and three rows of 30, the height is 25 + 90 + 4 = 119.
  t->setFixedHeight(t->horizontalHeader()->height() +
                    int(lignes.size()) * t->verticalHeader()->defaultSectionSize() + 4);
  return t;
}

// Coloured by the theme's style sheet, so that a theme switch reaches it.
QLabel* etiquette(const QString& texte, const char* role, QWidget* parent) {
  QLabel* l = feuillesOperations::titre(texte, parent, 1.0);
  l->setProperty("role", role);
  return l;
}
}  // namespace
}  // namespace feuillesOperations

// A kind of account with no rows gets neither heading nor table, and with no account at all a
// single message replaces the totals too.
void FeuilleSituationMembre::afficher(const Rows& epargne, const Rows& credit) {
  // `takeAt` detaches the layout item but leaves its widget alive under the parent. The widget is
  // hidden at once, because `deleteLater` waits for the event loop and it would otherwise linger
  // beneath the new content; the item itself is freed here.
  while (QLayoutItem* i = _corps->takeAt(0)) {
    if (i->widget()) {
      i->widget()->hide();
      i->widget()->deleteLater();
    }
    delete i;
  }
  QWidget* p = _corps->parentWidget();
  // Changes wording only, the savings heading and the label of its total. If the state is gone,
  // the ordinary savings wording is used.
  const bool ong = _etat && _etat->estOng();
  if (!epargne.isEmpty()) {
    QLabel* e = feuillesOperations::etiquette(
        ong ? QStringLiteral("COMPTE COTISATION") : QStringLiteral("COMPTES ÉPARGNE"), "succes", p);
    e->setObjectName(QStringLiteral("titreEpargne"));
    _corps->addWidget(e);
    QTableWidget* t = feuillesOperations::tableauSituation(
        p, epargne,
        {QStringLiteral("N° Compte"), QStringLiteral("Produit"), QStringLiteral("Devise"),
         QStringLiteral("Dépôt"), QStringLiteral("Retrait"), QStringLiteral("Solde")},
        {"entree", "sortie"}, &so::soldeEpargne);
    t->setObjectName(QStringLiteral("tableEpargne"));
    _corps->addWidget(t);
  }
  if (!credit.isEmpty()) {
    _corps->addWidget(feuillesOperations::etiquette(QStringLiteral("COMPTES CRÉDIT"), "attention", p));
    QTableWidget* t = feuillesOperations::tableauSituation(
        p, credit,
        {QStringLiteral("N° Compte"), QStringLiteral("Produit"), QStringLiteral("Devise"),
         QStringLiteral("Octroi"), QStringLiteral("Intérêts"), QStringLiteral("Rembours."),
         QStringLiteral("Solde")},
        {"octroi", "taux", "rembours"}, &so::soldeCredit);
    t->setObjectName(QStringLiteral("tableCredit"));
    _corps->addWidget(t);
  }
  if (epargne.isEmpty() && credit.isEmpty()) {
    auto* v =
        libelle::simple(QStringLiteral("ⓘ  Aucun compte trouvé"), p, {}, QStringLiteral("situationVide"));
    v->setAlignment(Qt::AlignCenter);
    _corps->addWidget(v);
  } else {
    // What the member holds and what she owes stay apart: their sum means nothing.
    const auto pied = [&](const QString& titre, const char* prefixe,
                          const QList<std::pair<QString, double>>& l) {
      // No totals means no line at all. Otherwise each currency gets its own amount, stacked
      // beside one title, and the currency ends the label's object name, as in "totalEpargne_USD".
      if (l.isEmpty()) return;
      auto* ligne = new QHBoxLayout;
      ligne->addWidget(feuillesOperations::titre(titre, p, 1.0), 1, Qt::AlignTop);
      auto* totaux = new QVBoxLayout;
      for (const auto& [devise, total] : l) {
        auto* t = libelle::simple(montants::formatMontant(total, devise), p, "accent",
                                  QLatin1String(prefixe) + devise);
        t->setAlignment(Qt::AlignRight);
        police::gras(t);
        totaux->addWidget(t);
      }
      ligne->addLayout(totaux);
      _corps->addLayout(ligne);
    };
    // The totals take the same balance functions as the tables above, so they rest on the figures
    // shown in the Solde columns.
    pied(ong ? QStringLiteral("Total cotisations") : QStringLiteral("Total épargne"), "totalEpargne_",
         so::totauxParDevise(epargne, &so::soldeEpargne));
    pied(QStringLiteral("Total restant dû"), "totalCredit_", so::totauxParDevise(credit, &so::soldeCredit));
  }
  // Takes up the spare height, so a short statement stays at the top of the sheet.
  _corps->addStretch(1);
  _chargee = true;
}

void FeuilleSituationMembre::afficherErreur(const QString& texte) {
  while (QLayoutItem* i = _corps->takeAt(0)) {
    if (i->widget()) {
      i->widget()->hide();
      i->widget()->deleteLater();
    }
    delete i;
  }
  // Wraps, since an error's text can be longer than the sheet is wide.
  auto* e = libelle::enveloppe(QStringLiteral("⚠  Erreur: ") + texte, _corps->parentWidget(), {},
                               QStringLiteral("erreurSituation"));
  e->setAlignment(Qt::AlignCenter);
  _corps->addWidget(e);
  // Set after a failure as well as a success: the flag says that loading has ended, not that
  // accounts were received.
  _chargee = true;
}
