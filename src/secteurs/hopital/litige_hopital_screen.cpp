/*
 * Shows the open balances as painted cards and lets the user filter, collect, print, detail or
 * delete one. `_fetchLitiges` loads the rows into `_tous`; the search filters that set in memory,
 * and `_modele` holds what the cards are painted from. Currency, role and total come from the
 * callbacks built in `comptage`, which `_initDatabase` runs after each load, so a payment, a
 * deletion and received data all go through `_initDatabase`. Menu actions and dialogs work on a
 * copy of the row or on its id, so a reload behind them does not change their target.
 */
#include "secteurs/hopital/litige_hopital_screen.h"
#include "secteurs/hopital/dialogue_hopital.h"

#include <QDebug>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <functional>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/reglement_du.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "secteurs/hopital/dialogues_patient.h"
#include "secteurs/hopital/liste_peinte_hopital.h"
#include "secteurs/hopital/soins_patient.h"
#include "secteurs/hopital/sortie_hopital.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/clavier.h"
#include "ui/confirmation_exces.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/modele_lignes.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace litigeHopitalScreen {
namespace {
constexpr int kMarge = 12;
// Doubles as the strip left empty under each card: `sizeHint` adds it, and the click test and
// `rectMenu` take it off again, so the three must use the same value.
constexpr int kEcart = 8;
constexpr int kBadge = 44;
constexpr int kDuree = 4000;

// A warning sign in white on the grey badge.
void avertissement(QPainter& p, const QRectF& r) {
  // The sign is drawn in a box of 24 by 24 units and scaled to `r`, so the coordinates below do
  // not depend on the badge size. The painter's state is restored because the caller goes on
  // drawing in card coordinates.
  p.save();
  p.translate(r.topLeft());
  p.scale(r.width() / 24, r.height() / 24);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(QPolygonF({QPointF(12, 3.5), QPointF(21, 19.5), QPointF(3, 19.5)}));
  p.drawLine(QPointF(12, 9.5), QPointF(12, 13.5));
  // With a round cap and a pen of width 2, a single point comes out as the dot of the exclamation
  // mark.
  p.drawPoint(QPointF(12, 16.5));
  p.restore();
}

// The builder is made by the caller, outside any coroutine frame.
QCoro::Task<> imprimer(QPointer<QWidget> ecran, ConstructeurPdf constructeur) {
  // The screen can be closed while the printing is awaited, hence the `QPointer` tested before
  // each notice. Failures end here as notices: a refusal shows its own message as a warning,
  // anything else appears as an error.
  try {
    co_await ImpressionRoutee::layoutPdf(std::move(constructeur), UsageImpression::document);
  } catch (const RefusHopital& e) {
    if (ecran) Avis::attention(e.message(), kDuree, ecran->window());
  } catch (const std::exception& e) {
    if (ecran) Avis::erreur(QStringLiteral("erreur : ") + texteErreur(e), kDuree, ecran->window());
  }
}

}  // namespace
}  // namespace litigeHopitalScreen

// One card per balance, painted: badge, name with its menu, telephone, the three amounts.
class DelegueLitiges : public QStyledItemDelegate {
 public:
  // The screen is also the delegate's QObject parent, so Qt deletes the delegate along with it and
  // `_e` needs no ownership of its own.
  DelegueLitiges(LitigeHopitalScreen* e, ModeleLignes* m) : QStyledItemDelegate(e), _e(e), _m(m) {}

  // Painting, the click test and `rectMenu` all take the button's place from here, so the dots and
  // their active area move together. A card whose right edge is x = 399 has its button from x =
  // 355 to 386.
  static QRect menu(const QRect& carte) {
    return {carte.right() - litigeHopitalScreen::kMarge - 32, carte.top() + 6, 32, 32};
  }
  static QFont nom(const QFont& base) {
    QFont f = base;
    f.setBold(true);
    // `pointSizeF()` is -1 for a font sized in pixels, so a fixed size replaces the product then.
    // A base of 10 points gives the same 13.5.
    f.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 1.35 : 13.5);
    return f;
  }

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
    // One name line, three plain lines (telephone, total, paid) and one for the bold balance. The
    // 10 covers the four steps of 2 pixels between lines and the 2 extra pixels of the balance
    // line. With a name 22 high and lines of 16: 22 + 48 + 16 + 24 + 10 = 120, then 128 with the
    // gap. A line added in `paint` must be counted here too.
    const int h = QFontMetrics(nom(o.font)).height() + 3 * QFontMetrics(o.font).height() +
                  QFontMetrics(o.font).height() + 2 * litigeHopitalScreen::kMarge + 10;
    return {0, qMax(h, litigeHopitalScreen::kBadge + 2 * litigeHopitalScreen::kMarge) +
                   litigeHopitalScreen::kEcart};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const theme::Couleurs& th = theme::couleurs();
    const Row l = _m->ligne(i.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Everything below is placed from this rectangle, while `editorEvent` and `rectMenu` rebuild
    // the card from the item's rectangle less the gap. The two must agree, or clicks miss the
    // painted dots.
    const QRect carte = listePeinteHopital::fond(p, o, litigeHopitalScreen::kEcart);

    const QRectF badge(carte.left() + litigeHopitalScreen::kMarge, carte.top() + litigeHopitalScreen::kMarge,
                       litigeHopitalScreen::kBadge, litigeHopitalScreen::kBadge);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x75, 0x75, 0x75));
    p->drawEllipse(badge);
    // The insets leave 44 - 20 = 24 pixels each way, so the sign is drawn at scale 1, one pixel
    // above the centre of the disc.
    litigeHopitalScreen::avertissement(*p, badge.adjusted(10, 9, -10, -11));

    const QRect m = menu(carte);
    p->setBrush(th.texte);
    for (int k = -1; k <= 1; ++k) p->drawEllipse(QPointF(m.center().x(), m.center().y() + k * 6), 2, 2);

    const int x = int(badge.right()) + 12;
    // Only the name is shortened to stop 6 pixels before the menu button; the lines under it use
    // `large` and run to the card's right margin.
    const int largeur = m.left() - 6 - x;
    const QFont fn = nom(o.font);
    const QFontMetrics fmn(fn), fm(o.font);
    int y = carte.top() + litigeHopitalScreen::kMarge;
    p->setFont(fn);
    p->setPen(th.texte);
    p->drawText(QRect(x, y, largeur, fmn.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fmn.elidedText(enTexte::champ(l, "patient"), Qt::ElideRight, largeur));
    y += fmn.height() + 2;
    p->setFont(o.font);
    p->setPen(th.discret);
    const int large = carte.right() - litigeHopitalScreen::kMarge - x;
    p->drawText(QRect(x, y, large, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(enTexte::champ(l, "telephone"), Qt::ElideRight, large));
    y += fm.height() + 2;
    const QString devise = _e->_devise;
    const double montant = l.value(QStringLiteral("montant")).toDouble();
    const double paye = l.value(QStringLiteral("paye")).toDouble();
    p->setPen(th.texte);
    for (const QString& t : {QStringLiteral("Total Facture : ") + montants::formatMontant(montant, devise),
                             QStringLiteral("Payé : ") + montants::formatMontant(paye, devise)}) {
      p->drawText(QRect(x, y, large, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  fm.elidedText(t, Qt::ElideRight, large));
      y += fm.height() + 2;
    }
    // Compared through `centimes` rather than as raw doubles, so a tiny rounding remainder does
    // not count as a debt. A sale of 500 with 500 paid takes the success colour, and so does one
    // with 550 paid, whose balance then reads as -50.
    const bool doit = montants::centimes(montant) - montants::centimes(paye) > 0;
    QFont gras = o.font;
    gras.setBold(true);
    p->setFont(gras);
    p->setPen(doit ? th.erreur : th.succes);
    p->drawText(QRect(x, y, large, fm.height() + 2), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("Solde : ") + montants::formatMontant(montant - paye, devise));
    p->restore();
  }

  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& o,
                   const QModelIndex& i) override {
    // Acts on the release of the left button over the dots and reports the event as handled; other
    // events keep the usual behaviour of the list. The position and `o.rect` are both in viewport
    // coordinates, so they compare directly.
    if (e->type() == QEvent::MouseButtonRelease) {
      const auto* me = static_cast<QMouseEvent*>(e);
      if (me->button() == Qt::LeftButton &&
          menu(o.rect.adjusted(0, 0, -1, -litigeHopitalScreen::kEcart)).contains(me->position().toPoint())) {
        // From here the local `menu` hides the static method of the same name, which is why the
        // hit test comes before it. An empty row gives no menu.
        QMenu* menu = _e->menuLigne(i.row());
        if (menu) menu->popup(_e->liste()->viewport()->mapToGlobal(me->position().toPoint()));
        return true;
      }
    }
    return QStyledItemDelegate::editorEvent(e, m, o, i);
  }

 private:
  LitigeHopitalScreen* _e;
  ModeleLignes* _m;
};

LitigeHopitalScreen::LitigeHopitalScreen(QWidget* parent) : QWidget(parent) {
  // Has to be set before `_initDatabase` runs below, since that calls it.
  lireNombreVentes = comptage();
  setObjectName(QStringLiteral("LitigeHopitalScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Litiges")));
  _totalL = new QLabel(this);
  _totalL->setObjectName(QStringLiteral("totalLitiges"));
  // The amount is shown literally, never interpreted as rich text.
  _totalL->setTextFormat(Qt::PlainText);
  _totalL->setProperty("role", "discret");
  _totalL->setContentsMargins(56, 0, 0, 0);
  racine->addWidget(_totalL);
  _recherche =
      listePeinteHopital::recherche(this, racine,
                                    QMargins(litigeHopitalScreen::kEcart, litigeHopitalScreen::kEcart,
                                             litigeHopitalScreen::kEcart, litigeHopitalScreen::kEcart));

  _modele = listePeinteHopital::modele(QStringLiteral("patient"), this);
  // One page shows at a time, the "no balance" label or the list. The label is added first and so
  // is the current page until a load finds rows.
  _pile = new QStackedWidget(this);
  _vide =
      libelle::simple(QStringLiteral("Aucun litige trouvé"), _pile, "discret", QStringLiteral("aucunLitige"));
  _vide->setAlignment(Qt::AlignCenter);
  _liste = new QListView(_pile);
  _liste->setObjectName(QStringLiteral("listeLitiges"));
  listePeinteHopital::regler(_liste, _modele, new DelegueLitiges(this, _modele), this);
  // For a scroll area Qt gives this position in viewport coordinates, so it suits both `indexAt`
  // and the viewport's `mapToGlobal`. A click below the last card has no valid index and opens
  // nothing.
  connect(_liste, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
    const QModelIndex i = _liste->indexAt(pos);
    if (QMenu* m = i.isValid() ? menuLigne(i.row()) : nullptr) m->popup(_liste->viewport()->mapToGlobal(pos));
  });
  _pile->addWidget(_vide);
  _pile->addWidget(_liste);
  auto* cadre = new QWidget(this);
  auto* lc = disposition::colonne(cadre, {litigeHopitalScreen::kEcart, 0, litigeHopitalScreen::kEcart, 0});
  lc->addWidget(_pile);
  racine->addWidget(cadre, 1);

  clavier::premierFocus(this, _recherche);
  clavier::retour(this);
  connect(_recherche, &QLineEdit::textChanged, this, &LitigeHopitalScreen::_filterLitiges);
  _initDatabase();
  // Registered after the first load; later arrivals for `litigeHopital` go through the same full
  // reload, total included.
  suiviReception::suivre(this, {QStringLiteral("litigeHopital")}, [this] { return _initDatabase(); });
}

// The rows left after filtering, where `litiges()` gives the whole loaded set.
const Rows& LitigeHopitalScreen::affiches() const { return _modele->lignes(); }

// Trims the item's rectangle exactly as the click test does, so the keyboard menu opens at the
// painted dots.
QRect LitigeHopitalScreen::rectMenu(int rang) const {
  return DelegueLitiges::menu(
      _liste->visualRect(_modele->index(rang, 0)).adjusted(0, 0, -1, -litigeHopitalScreen::kEcart));
}

void LitigeHopitalScreen::_initDatabase() {
  // Rows first, then the count. `_fetchLitiges` keeps its read errors to itself, so the currency
  // and the role are still refreshed when the list could not be read.
  _fetchLitiges();
  lireNombreVentes();
}

void LitigeHopitalScreen::_fetchLitiges() {
  try {
    // Assigned only once the read has succeeded: after an exception `_tous`, the cards and the
    // current page all stay as they were.
    _tous = sortieHopital::litigesOuverts();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur lors du chargement des litiges : ") + texteErreur(e);
    return;
  }
  // A reload shows every open row, whatever the search holds.
  _modele->remplacer(_tous);
  // A label pointer and a list pointer have no common type for the conditional operator, so one
  // side is cast to `QWidget*` and the other then converts by itself.
  _pile->setCurrentWidget(_tous.isEmpty() ? static_cast<QWidget*>(_vide) : _liste);
}

// Bundles a task that yields the total with a callback that displays it. The task stores its
// results in the members, so the callback ignores its argument and reads `_total` and `_devise`.
ComptageVentes LitigeHopitalScreen::comptage() {
  // Read at once, without waiting: the role it reads decides what the next click may do.
  return {this,
          [this]() -> QCoro::Task<std::optional<double>> {
            auto& p = PreferencesStore::instance();
            _devise = p.texte(QStringLiteral("devise"));
            _role = p.texte(QStringLiteral("role"));
            // Currency and role are already stored at this point, so a failed total does not hold
            // them back. The error is logged and the last known total is returned.
            try {
              _total = sortieHopital::totalLitiges();
            } catch (const std::exception& e) {
              qWarning().noquote() << QStringLiteral("Erreur lors du comptage des ventes : ") +
                                          texteErreur(e);
            }
            co_return _total;
          },
          [this](double) {
            // The cards are painted with `_devise` as well, so a new currency needs a repaint even
            // when the rows have not changed.
            afficherTotal();
            _modele->redessiner();
          },
          QStringLiteral("Erreur lors du comptage des ventes : ")};
}

void LitigeHopitalScreen::afficherTotal() { _totalL->setText(montants::formatMontant(_total, _devise)); }

void LitigeHopitalScreen::_filterLitiges() {
  // Always starts from `_tous`, not from the rows on screen, so shortening the search brings cards
  // back.
  const Rows r = sortieHopital::filtrerLitiges(_tous, _recherche->text());
  _modele->remplacer(r);
  _pile->setCurrentWidget(r.isEmpty() ? static_cast<QWidget*>(_vide) : _liste);
}

QMenu* LitigeHopitalScreen::menuLigne(int rang) {
  const Row l = _modele->ligne(rang);
  // An empty row means there is nothing to act on; the callers test for the null menu. Otherwise
  // the menu deletes itself on closing, and each action keeps its own copy of `l`.
  if (l.isEmpty()) return nullptr;
  auto* m = new QMenu(this);
  m->setObjectName(QStringLiteral("menuLitige"));
  m->setAttribute(Qt::WA_DeleteOnClose);
  m->setProperty("role", "suppression");
  m->addAction(QStringLiteral("Imprimer Bon de Sortie"), this, [this, l] {
    lancerTache(_openBonsdeSortie(enTexte::champ(l, "idpatient"), enTexte::champ(l, "iu_hospital"),
                                  enTexte::champ(l, "iu")),
                QStringLiteral("Bon de Sortie"));
  });
  m->addAction(QStringLiteral("Payer"), this, [this, l] { _openPayer(l); });
  m->addAction(QStringLiteral("Afficher détail"), this, [this, l] { _showDetailDialog(l); });
  m->addAction(QStringLiteral("Supprimer"), this,
               [this, l] { demanderConfirmationSuppression(l.value(QStringLiteral("id")).toLongLong()); });
  return m;
}

bool LitigeHopitalScreen::eventFilter(QObject* o, QEvent* e) {
  // Gives the keyboard the same menu as the dots. Without a current card the key goes on to the
  // list; with one it is consumed, so the list does not act on it a second time.
  if (o == _liste && e->type() == QEvent::KeyPress && _liste->currentIndex().isValid()) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space || k == Qt::Key_Menu) {
      const int rang = _liste->currentIndex().row();
      if (QMenu* m = menuLigne(rang)) m->popup(_liste->viewport()->mapToGlobal(rectMenu(rang).bottomLeft()));
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

// Opens the payment dialog prefilled with the balance and returns at once. Clicking "Valider"
// first checks for an excess, then runs `payer`, which alone writes and reports.
QDialog* LitigeHopitalScreen::_openPayer(const Row& litige) {
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d =
      dialogueHopital::cadre(this, QStringLiteral("dialoguePayerLitige"), QStringLiteral("Payer litige "),
                             &corps, &pied, {.largeur = 480, .hauteurMax = 300});
  QWidget* p = corps->parentWidget();
  auto* nom =
      libelle::enveloppe(QStringLiteral("Patient(e): ") + enTexte::champ(litige, "patient"), p, "sous-titre");
  nom->setObjectName(QStringLiteral("patient"));
  corps->addWidget(nom);
  corps->addSpacing(15);
  corps->addWidget(libelle::enveloppe(QStringLiteral("Montant"), p));
  auto* montant = new QLineEdit(montants::formatFr(sortieHopital::solde(litige)), p);
  montant->setObjectName(QStringLiteral("montant"));
  montant->setAccessibleName(QStringLiteral("Montant"));
  montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  corps->addWidget(montant);
  corps->addStretch(1);
  auto* valider = dialogueHopital::annulerEt(d, pied, QStringLiteral("Valider"), QStringLiteral("valider"));
  QPointer<QDialog> pd(d);
  // Kept in a `std::function` so that the coroutine below can hold its own copy across the
  // confirmation. On a refusal or an error it returns early and the dialog stays open with the
  // typed amount.
  const std::function<void()> payer = [this, pd, litige, montant] {
    PaiementLitige r;
    try {
      r = sortieHopital::payer(litige, montant->text());
    } catch (const RefusHopital& e) {
      // Messages starting with the field's name are also shown on the field itself; other refusals
      // appear only as a notice. Renaming the field means changing this prefix too.
      if (e.message().startsWith(QStringLiteral("Montant : "))) erreurChamp::montrer(montant, e.message());
      Avis::attention(e.message(), litigeHopitalScreen::kDuree, window());
      return;
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("erreur : ") + texteErreur(e);
      Avis::erreur(QStringLiteral("erreur : ") + texteErreur(e), litigeHopitalScreen::kDuree, window());
      return;
    }
    jouerSonClic();
    // The payment is stored by now, so the list and total are reloaded first. The sale and client
    // are then handed over before the receipt screen is pushed.
    _initDatabase();
    soinsPatient::remettreFiche(r.facture, r.client);
    if (pd) pd->accept();
    if (auto* nav = Navigateur::de(this)) nav->push(QStringLiteral("ImprimerScreen"));
  };
  // More than the balance may be paid, once the excess is named and confirmed.
  connect(valider, &QPushButton::clicked, d, [pd, litige, montant, payer] {
    // The lambda captures nothing and gets everything as parameters: a coroutine copies its
    // parameters into its frame, whereas the captures of this temporary lambda would be gone once
    // the confirmation suspends it.
    lancerTache(
        [](QPointer<QDialog> pd, Row litige, QString texte, std::function<void()> payer) -> QCoro::Task<> {
          // Text that is not a readable amount skips the excess check and goes straight to
          // `payer`, which shows whatever refusal is thrown there.
          if (const lecteurNombre::MontantSaisi m = lecteurNombre::montant(texte, QStringLiteral("Montant"));
              m) {
            const QString devise = preference::texte(QStringLiteral("devise"), QStringLiteral("FC"));
            const reglementDu::Issue issue = reglementDu::verifier(*m, sortieHopital::solde(litige), devise,
                                                                   reglementDu::Exces::aConfirmer);
            const bool oui = co_await confirmationExces::accepter(pd, issue, devise);
            // Declining, or a dialog closed during the question, ends here with nothing paid. With
            // a balance of 500, typing 600 and declining leaves the dialog open.
            if (!oui || !pd) co_return;
          }
          payer();
        }(pd, litige, montant->text(), payer),
        QStringLiteral("Payer litige"));
  });
  dialogueHopital::ouvrir(d, QStringLiteral("Payer litige"));
  montant->setFocus();
  // Selected whole, so typing replaces the proposed balance and pressing the button directly pays
  // it.
  montant->selectAll();
  return d;
}

QCoro::Task<> LitigeHopitalScreen::_openBonsdeSortie(QString idpatient, QString iuHospital, QString iu) {
  // Not a coroutine itself: it builds the callback from its own copies of the three keys and
  // returns the task of `imprimer`.
  return litigeHopitalScreen::imprimer(this, [idpatient, iuHospital, iu](FormatPdf f) {
    return sortieHopital::construireBon(idpatient, iuHospital, iu, false, f);
  });
}

QDialog* LitigeHopitalScreen::demanderConfirmationSuppression(qint64 id) {
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d =
      dialogueHopital::cadre(this, QStringLiteral("dialogueSupprimerLitige"), QStringLiteral("Supprimer"),
                             &corps, &pied, {.largeur = 480, .hauteurMax = 220});
  corps->addWidget(libelle::enveloppe(QStringLiteral("Voulez-vous vraiment supprimer cet enregistrement ?"),
                                      corps->parentWidget()));
  corps->addStretch(1);
  auto* annuler =
      dialogueHopital::bouton(d, pied, QStringLiteral("Annuler"), QStringLiteral("annuler"), "discret");
  // Enter therefore cancels; deleting takes a deliberate move to the other button.
  annuler->setDefault(true);
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* supprimer =
      dialogueHopital::bouton(d, pied, QStringLiteral("Supprimer"), QStringLiteral("supprimer"), "danger");
  QPointer<QDialog> pd(d);
  connect(supprimer, &QPushButton::clicked, d, [this, pd, id] {
    bool fait = false;
    try {
      // Uses the role stored by the last count. A `false` result is answered with the
      // authorisation message, and after it or an error the dialog stays open with the list
      // untouched.
      fait = sortieHopital::supprimer(id, _role);
    } catch (const std::exception& e) {
      Avis::erreur(QStringLiteral("erreur : ") + texteErreur(e), litigeHopitalScreen::kDuree, window());
      return;
    }
    if (!fait) {
      Avis::attention(
          QStringLiteral("Vous n'êtes pas autorisé à supprimer. Seul Administrateur a cette possibilité."),
          litigeHopitalScreen::kDuree, window());
      return;
    }
    if (pd) pd->accept();
    _initDatabase();
  });
  dialogueHopital::ouvrir(d, QStringLiteral("Supprimer"));
  return d;
}

QDialog* LitigeHopitalScreen::_showDetailDialog(const Row& litige) {
  QVBoxLayout* corps = nullptr;
  QHBoxLayout* pied = nullptr;
  QDialog* d = dialogueHopital::cadre(this, QStringLiteral("dialogueDetailLitige"),
                                      QStringLiteral("Détails du Litige"), &corps, &pied,
                                      {.largeur = 480, .hauteurMax = 620});
  QWidget* p = corps->parentWidget();
  auto* grille = new QGridLayout;
  grille->setColumnStretch(1, 1);
  int rang = 0;
  // The fields are read again by id instead of being taken from the card's row, and shown in the
  // order they come back.
  for (const auto& [colonne, valeur] :
       sortieHopital::detailLitige(litige.value(QStringLiteral("id")).toLongLong())) {
    auto* c = libelle::enveloppe(colonne + QLatin1Char(':'), p);
    police::gras(c);
    auto* v = libelle::enveloppe(valeur, p);
    v->setObjectName(QStringLiteral("valeur_") + colonne);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grille->addWidget(c, rang, 0);
    // The row number moves on only after the value is placed, so a label and its value share one
    // line of the grid.
    grille->addWidget(v, rang++, 1);
  }
  corps->addLayout(grille);
  corps->addStretch(1);
  auto* fermer =
      dialogueHopital::bouton(d, pied, QStringLiteral("Fermer"), QStringLiteral("fermer"), "primaire");
  fermer->setDefault(true);
  connect(fermer, &QPushButton::clicked, d, &QDialog::accept);
  dialogueHopital::ouvrir(d, QStringLiteral("Détails du Litige"));
  return d;
}

void LitigeHopitalScreen::jouerSonClic() { patientsHopital::jouerSonClic(this); }
