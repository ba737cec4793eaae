/*
 * Shows the products whose stock computed on this device differs from the server's, and lets an
 * administrator settle them. Loading fills _lignes, from which afficher rebuilds the rows; the
 * ticks live in _selection, keyed by barcode, and cible turns them into the list each decision
 * acts on. The three decisions follow one path: take the target, ask for confirmation, raise
 * _occupe, call the reconciliation service, reload, lower _occupe. Recalculating follows the same
 * path without target or question. The actions are coroutines, so the screen may be destroyed
 * while they wait: each holds a QPointer to it and tests it before touching a member again.
 */
#include "sync/stock_ecarts_screen.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "stock/ecran_stock_commun.h"
#include "stock/stock_service.h"
#include "sync/stock_reconciliation_service.h"
#include "ui/anneau.h"
#include "ui/avis.h"
#include "ui/barre_retour.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {

using Reconciliation = StockReconciliationService;

// A product name on at most two lines, the second cut with an ellipsis.
class TitreEcart : public QWidget {
 public:
  TitreEcart(const QString& texte, QWidget* parent) : QWidget(parent), _texte(texte) {
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setToolTip(texte);
    // Height depends on width: a name that fits on one line in a wide window may take two in a
    // narrow one, so the layout has to ask heightForWidth instead of relying on a fixed hint.
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
  }
  const QString& texte() const { return _texte; }
  bool hasHeightForWidth() const override { return true; }
  // Counts the same lines paintEvent draws, so the space reserved and the text painted agree: with
  // a line spacing of 17, a wrapped name asks for 34 pixels.
  int heightForWidth(int largeur) const override {
    return static_cast<int>(lignes(largeur).size()) * fontMetrics().lineSpacing();
  }
  QSize sizeHint() const override { return {200, heightForWidth(width() > 0 ? width() : 200)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const int h = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& l : lignes(width())) {
      p.drawText(QRect(0, y, width(), h), Qt::AlignLeft | Qt::AlignVCenter, l);
      y += h;
    }
  }

 private:
  // Cuts the name for a given width and gives one or two entries. An empty name or a width not yet
  // known still gives one entry, so the widget keeps the height of one line.
  QStringList lignes(int largeur) const {
    if (largeur <= 0 || _texte.isEmpty()) return {_texte};
    // Measured with the widget's own bold font, the one paintEvent uses; another font would put
    // the breaks in the wrong place.
    QTextLayout mise(_texte, font());
    QTextOption o;
    // Breaks between words when possible, and inside a word that is wider than the line by itself.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mise.setTextOption(o);
    mise.beginLayout();
    QStringList l;
    for (QTextLine ligne = mise.createLine(); ligne.isValid(); ligne = mise.createLine()) {
      ligne.setLineWidth(largeur);
      if (l.size() == 1) {
        // The second line takes all the remaining text, not just what the layout would put there,
        // so that the ellipsis appears when something is left over. simplified() turns line breaks
        // inside the name into spaces, since this is drawn as a single line.
        l << fontMetrics().elidedText(_texte.mid(ligne.textStart()).simplified(), Qt::ElideRight, largeur);
        break;
      }
      l << _texte.mid(ligne.textStart(), ligne.textLength()).trimmed();
    }
    mise.endLayout();
    return l;
  }

  QString _texte;
};

// Line icons drawn here: desktops often lack an icon theme.
QIcon iconeNuage() {
  return iconeTheme(
      [](QPainter& g, const QSizeF& taille, const QColor& couleur) {
        // The shapes are drawn on a 40 by 40 grid and scaled to the size requested, so the
        // coordinates below hold for any icon size.
        g.scale(taille.width() / 40, taille.height() / 40);
        g.setPen(QPen(couleur, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.setBrush(Qt::NoBrush);
        QPainterPath nuage;
        nuage.moveTo(11, 27);
        // A negative sweep runs clockwise. This arc goes from the bottom of the left lobe, at (10,
        // 27), up to its top, at (10, 15); arcTo links each arc to the previous one with a
        // straight line.
        nuage.arcTo(QRectF(3, 15, 14, 12), 270, -180);
        nuage.arcTo(QRectF(10, 6, 18, 18), 160, -150);
        nuage.arcTo(QRectF(25, 14, 12, 13), 90, -180);
        // The outline stops at x = 29 while it began at x = 11: the base stays open to let the
        // arrow through, whose shaft comes down at x = 20.
        nuage.lineTo(29, 27);
        g.drawPath(nuage);
        g.drawLine(QPointF(20, 19), QPointF(20, 35));
        g.drawPolyline(QPolygonF({QPointF(15, 30), QPointF(20, 35), QPointF(25, 30)}));
      },
      [] { return theme::couleurs().lien; });
}

QIcon iconeTelephone() {
  return iconeTheme(
      [](QPainter& g, const QSizeF& taille, const QColor& couleur) {
        g.scale(taille.width() / 40, taille.height() / 40);
        g.setPen(QPen(couleur, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        g.setBrush(Qt::NoBrush);
        g.drawRoundedRect(QRectF(11, 4, 18, 32), 3, 3);
        g.drawLine(QPointF(17, 31), QPointF(23, 31));
      },
      [] { return theme::couleurs().surAccent; });
}

}  // namespace

// Builds the widgets, then displays them and starts the first load. That order matters: afficher
// and majBoutons use the stack, the notice, the bottom bar and its buttons without testing for
// null.
StockEcartsScreen::StockEcartsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StockEcartsScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);

  const BarreRetour br = barreRetour(this, QStringLiteral("retourEcarts"), [this] {
    if (auto* nav = Navigateur::de(this)) nav->back();
  });
  QWidget* barre = br.barre;
  QHBoxLayout* lb = br.ligne;
  lb->addWidget(libelle::enveloppe(QStringLiteral("Écarts de stock"), barre, "titre"), 1);
  _recalcul =
      bouton::outil(QStringLiteral("⟳"), QStringLiteral("Recalculer (compléter le journal puis comparer)"),
                    barre, QStringLiteral("recalculer"));
  _recalcul->setAutoRaise(true);
  QFont fr = _recalcul->font();
  fr.setPixelSize(22);
  _recalcul->setFont(fr);
  connect(_recalcul, &QToolButton::clicked, this,
          [this] { lancerTache(_recalculer(), QStringLiteral("Recalcul des écarts")); });
  lb->addWidget(_recalcul);
  racine->addWidget(barre);

  // The order of the pages counts: afficher selects them by index, 0 for the progress indicator
  // and 1 for the notice with the list.
  _pile = new QStackedWidget(this);
  auto* chargement = new QWidget(_pile);
  chargement->setObjectName(QStringLiteral("chargementEcarts"));
  auto* lc = new QVBoxLayout(chargement);
  lc->addStretch();
  lc->addWidget(new Anneau(36, chargement), 0, Qt::AlignCenter);
  lc->addStretch();
  _pile->addWidget(chargement);

  auto* contenu = new QWidget(_pile);
  auto* lco = disposition::colonne(contenu, {16, 12, 16, 0}, 8);
  _notice = libelle::enveloppe(QString(), contenu, "encadre");
  _notice->setObjectName(QStringLiteral("notice"));
  lco->addWidget(_notice);
  auto* defilement = defilement::zone(contenu, QStringLiteral("defilementEcarts"));
  _liste = surface::fond(defilement, "transparent", QStringLiteral("listeEcarts"));
  _listeLayout = disposition::colonne(_liste, {0, 0, 0, 8}, 0);
  defilement->setWidget(_liste);
  lco->addWidget(defilement, 1);
  _pile->addWidget(contenu);
  racine->addWidget(_pile, 1);

  _barreBas = new QWidget(this);
  _barreBas->setObjectName(QStringLiteral("barreDecisions"));
  auto* lbas = disposition::ligne(_barreBas, {16, 10, 16, 12}, 10);
  _boutonPlusTard =
      bouton::simple(QStringLiteral("Plus tard"), _barreBas, "discret", QStringLiteral("plusTard"));
  _boutonServeur = new QPushButton(_barreBas);
  _boutonServeur->setObjectName(QStringLiteral("prendreServeur"));
  _boutonServeur->setProperty("role", "secondaire");
  _boutonServeur->setIcon(iconeNuage());
  _boutonGarder = new QPushButton(_barreBas);
  _boutonGarder->setObjectName(QStringLiteral("garderLocal"));
  _boutonGarder->setProperty("role", "primaire");
  _boutonGarder->setIcon(iconeTelephone());
  lbas->addWidget(_boutonPlusTard);
  lbas->addStretch();
  lbas->addWidget(_boutonServeur);
  lbas->addWidget(_boutonGarder);
  racine->addWidget(_barreBas);
  connect(_boutonPlusTard, &QPushButton::clicked, this,
          [this] { lancerTache(_plusTard(), QStringLiteral("Écarts : plus tard")); });
  connect(_boutonServeur, &QPushButton::clicked, this,
          [this] { lancerTache(_prendreServeur(), QStringLiteral("Écarts : prendre le serveur")); });
  connect(_boutonGarder, &QPushButton::clicked, this,
          [this] { lancerTache(_garder(), QStringLiteral("Écarts : garder mon calcul")); });

  clavier::premierFocus(this, _recalcul);
  clavier::actionPrincipale(this, _boutonGarder);
  clavier::retour(this);
  afficher();
  // The task runs at once up to its first real wait, so it comes last, when everything it touches
  // exists.
  lancerTache(_charger(), QStringLiteral("Chargement des écarts"));
}

// The stored role is read again at each call and compared exactly, case included: "admin" would
// not match.
bool StockEcartsScreen::peutDecider() const {
  return PreferencesStore::instance().texte(QStringLiteral("role")) == QLatin1String("Admin");
}

// The barcodes a decision applies to: the ticked ones, or the whole list when nothing is ticked,
// as the "(tout)" on the buttons announces. Empty only if no listed product matches, and the
// decisions then stop.
QStringList StockEcartsScreen::cible() const {
  QStringList l;
  if (!_selection.isEmpty()) {
    // In list order, for a stable decision.
    for (const Row& r : _lignes) {
      const QString bc = r.value(QStringLiteral("barcode")).toString();
      if (_selection.contains(bc) && !l.contains(bc)) l << bc;
    }
    return l;
  }
  for (const Row& r : _lignes) l << r.value(QStringLiteral("barcode")).toString();
  return l;
}

void StockEcartsScreen::setOccupe(bool occupe) {
  _occupe = occupe;
  majBoutons();
}

// Brings labels and enabled states in line with _selection, _occupe and the role; to be called
// after a change to any of them. Two ticks give "Garder mon calcul (2)", none gives "(tout)".
// Recalculating depends only on _occupe, so it stays open to other roles.
void StockEcartsScreen::majBoutons() {
  const qsizetype k = _selection.size();
  const QString suffixe = k > 0 ? QStringLiteral("(%1)").arg(k) : QStringLiteral("(tout)");
  _boutonServeur->setText(QStringLiteral("Prendre le serveur ") + suffixe);
  _boutonGarder->setText(QStringLiteral("Garder mon calcul ") + suffixe);
  _recalcul->setEnabled(!_occupe);
  const bool admin = peutDecider();
  for (QPushButton* b : {_boutonPlusTard, _boutonServeur, _boutonGarder}) {
    b->setEnabled(!_occupe && admin);
    b->setToolTip(admin ? QString() : QStringLiteral("Réservé à l'administrateur"));
  }
}

// Redraws the screen from its state. While loading, the list is not rebuilt: the former rows wait
// on the hidden page, and the decision bar is hidden so that nothing is decided on them.
void StockEcartsScreen::afficher() {
  _pile->setCurrentIndex(_chargement ? 0 : 1);
  _barreBas->setVisible(!_chargement && !_lignes.isEmpty());
  if (!_chargement) {
    _notice->setText(
        _lignes.isEmpty()
            ? QStringLiteral("Aucun écart : le stock calculé sur cet appareil est identique au serveur.")
            : QString::number(_lignes.size()) +
                  QStringLiteral(
                      " produit(s) dont la quantité calculée ici (journal local complété) diffère de celle "
                      "du "
                      "serveur. Tant que vous ne décidez rien, cet appareil garde son calcul et les autres "
                      "appareils restent comme ils sont.\n« Garder mon calcul » impose votre quantité au "
                      "serveur et à vos autres appareils ; « Prendre le serveur » aligne seulement cet "
                      "appareil. Cochez des produits pour agir sur une sélection ; sans coche, les boutons "
                      "agissent sur tout."));
    remplirListe();
  }
  majBoutons();
}

// Empties the layout, then creates one row per entry of _lignes. Ticks survive the rebuild because
// they are read back from _selection and not from the old checkboxes.
void StockEcartsScreen::remplirListe() {
  while (QLayoutItem* item = _listeLayout->takeAt(0)) {
    // The final stretch has no widget, hence the test. Deleting the layout item does not delete
    // its widget, which is left to the event loop.
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  for (int i = 0; i < _lignes.size(); ++i) {
    const Row& r = _lignes.at(i);
    const QString bc = r.value(QStringLiteral("barcode")).toString();
    // A quantity that cannot be read as a number counts as 0, on either side.
    const double local = lecteurNombre::valeur(r.value(QStringLiteral("local"))).value_or(0);
    const double serveur = lecteurNombre::valeur(r.value(QStringLiteral("serveur"))).value_or(0);
    // Positive when this device counts more than the server: local 7 against server 10 gives -3,
    // local 12 gives +2.
    const double ecart = local - serveur;
    if (i > 0) {
      auto* trait = new QFrame(_liste);
      trait->setFrameShape(QFrame::HLine);
      trait->setProperty("role", "separateur");
      _listeLayout->addWidget(trait);
    }
    auto* ligne = new QWidget(_liste);
    ligne->setObjectName(QStringLiteral("ecart_") + bc);
    auto* lh = disposition::ligne(ligne, {4, 10, 4, 10}, 12);
    auto* coche = new QCheckBox(ligne);
    coche->setObjectName(QStringLiteral("coche_") + bc);
    // Set before the connection below, so restoring a tick does not run the handler.
    coche->setChecked(_selection.contains(bc));
    coche->setAccessibleName(r.value(QStringLiteral("produit")).toString());
    // The barcode is captured by value: r refers to an element of _lignes, which the next load
    // replaces. The handler updates only the buttons, as the rows themselves do not change.
    connect(coche, &QCheckBox::toggled, this, [this, bc](bool on) {
      if (on)
        _selection.insert(bc);
      else
        _selection.remove(bc);
      majBoutons();
    });
    lh->addWidget(coche, 0, Qt::AlignTop);
    auto* textes = disposition::colonne(2);
    auto* titre = new TitreEcart(r.value(QStringLiteral("produit")).toString(), ligne);
    titre->setObjectName(QStringLiteral("titre_") + bc);
    textes->addWidget(titre);
    // The plus sign is added here for a surplus only. A difference of at least one unit in either
    // direction stands out: -3 is shown as "attention", 0.5 as "discret".
    auto* detail = libelle::enveloppe(QStringLiteral("Code ") + bc + QStringLiteral(" · Local ") +
                                          montants::formatQuantiteFr(local) + QStringLiteral(" · Serveur ") +
                                          montants::formatQuantiteFr(serveur) + QStringLiteral(" · Écart ") +
                                          (ecart > 0 ? QStringLiteral("+") : QString()) +
                                          montants::formatQuantiteFr(ecart),
                                      ligne, std::abs(ecart) >= 1 ? "attention" : "discret");
    detail->setObjectName(QStringLiteral("detail_") + bc);
    textes->addWidget(detail);
    lh->addLayout(textes, 1);
    _listeLayout->addWidget(ligne);
  }
  _listeLayout->addStretch();
}

// Reads the differences again and redraws. Errors are caught here, so the actions that await this
// reload do not see them in their own catch.
QCoro::Task<> StockEcartsScreen::_charger() {
  QPointer<StockEcartsScreen> self(this);
  // Numbers this load so that the latest one wins. If the opening load is number 1 and a
  // recalculation starts number 2, a late answer to 1 finds _demande at 2 and is dropped.
  const int demande = ++_demande;
  _chargement = true;
  afficher();
  Rows lignes;
  try {
    lignes = co_await Reconciliation::charger();
  } catch (const std::exception& e) {
    // Left on its progress indicator: the list cannot be trusted.
    qWarning().noquote() << "StockEcartsScreen:" << texteErreur(e);
    co_return;
  }
  // self is tested first because _demande is a member and can't be read once the screen is gone.
  if (!self || demande != _demande) co_return;
  _lignes = lignes;
  QSet<QString> listes;
  for (const Row& r : _lignes) listes.insert(r.value(QStringLiteral("barcode")).toString());
  // Forgets ticks on products no longer listed. A leftover one would keep _selection non-empty, so
  // cible would look for it in vain and return nothing instead of the whole list.
  _selection.intersect(listes);
  _chargement = false;
  afficher();
}

// Makes this device's quantity the reference for the target products. The target is fixed before
// the question, so the count the user confirms is the count sent, even if ticks change meanwhile.
QCoro::Task<> StockEcartsScreen::_garder() {
  QPointer<StockEcartsScreen> self(this);
  const QStringList c = cible();
  if (c.isEmpty() || _occupe || !peutDecider()) co_return;
  const bool oui = co_await ecranStock::confirmer(
      this, QStringLiteral("dialogueGarder"), QStringLiteral("Garder mon calcul ?"),
      QStringLiteral("Pour ") + QString::number(c.size()) +
          QStringLiteral(
              " produit(s), la quantité calculée sur cet appareil devient la référence pour TOUTE "
              "l'entreprise : un mouvement d'inventaire tracé (écart signé, motif « Réconciliation ») "
              "est envoyé au serveur, puis reçu par vos autres appareils. Sur cet appareil, rien ne "
              "change."),
      QStringLiteral("Confirmer"), true);
  // _occupe is tested a second time because another action, such as a recalculation, may have
  // started while the question was open.
  if (!self || !oui || _occupe) co_return;
  setOccupe(true);
  try {
    const int n = co_await Reconciliation::garderLocal(c);
    if (!self) co_return;
    Avis::succes(QString::number(n) +
                     QStringLiteral(" produit(s) : votre calcul devient la référence (envoi en cours)."),
                 3000, window());
    // Reloaded while still busy: the buttons come back only once the new list is displayed.
    co_await _charger();
  } catch (const std::exception& e) {
    if (self) Avis::erreur(texteErreur(e), 4000, window());
  }
  // Placed after the try so that success and failure both release the buttons; only a destroyed
  // screen skips it.
  if (self) setOccupe(false);
}

// Same course as _garder in the other direction: the server's quantity replaces the one on this
// device. The number announced afterwards is the one the service returns, not the size of the
// target.
QCoro::Task<> StockEcartsScreen::_prendreServeur() {
  QPointer<StockEcartsScreen> self(this);
  const QStringList c = cible();
  if (c.isEmpty() || _occupe || !peutDecider()) co_return;
  const bool oui = co_await ecranStock::confirmer(
      this, QStringLiteral("dialoguePrendre"), QStringLiteral("Prendre la quantité du serveur ?"),
      QStringLiteral("Pour ") + QString::number(c.size()) +
          QStringLiteral(
              " produit(s), la quantité affichée sur cet appareil sera remplacée par celle du serveur "
              "(les mouvements non encore envoyés restent comptés). Cette action est tracée par un "
              "Report initial."),
      QStringLiteral("Confirmer"), true);
  if (!self || !oui || _occupe) co_return;
  setOccupe(true);
  try {
    const int n = co_await Reconciliation::prendreServeur(c);
    if (!self) co_return;
    Avis::succes(QString::number(n) + QStringLiteral(" produit(s) aligné(s) sur le serveur."), 3000,
                 window());
    co_await _charger();
  } catch (const std::exception& e) {
    if (self) Avis::erreur(texteErreur(e), 4000, window());
  }
  if (self) setOccupe(false);
}

// Takes the target out of the list without changing a quantity. There is no success notice, the
// reloaded list being the answer; a failure goes to the console and leaves the list as displayed.
QCoro::Task<> StockEcartsScreen::_plusTard() {
  QPointer<StockEcartsScreen> self(this);
  const QStringList c = cible();
  if (c.isEmpty() || _occupe || !peutDecider()) co_return;
  const bool oui = co_await ecranStock::confirmer(
      this, QStringLiteral("dialogueRetirer"), QStringLiteral("Retirer de la liste ?"),
      QString::number(c.size()) +
          QStringLiteral(
              " écart(s) seront retirés de la liste sans rien changer (cet appareil garde son calcul, "
              "le serveur et les autres appareils restent tels quels). Ils réapparaîtront au "
              "prochain recalcul s'ils existent encore."),
      QStringLiteral("Retirer"), true);
  if (!self || !oui || _occupe) co_return;
  setOccupe(true);
  try {
    co_await Reconciliation::_retirer(c);
    if (!self) co_return;
    co_await _charger();
  } catch (const std::exception& e) {
    qWarning().noquote() << "StockEcartsScreen:" << texteErreur(e);
  }
  if (self) setOccupe(false);
}

// Runs a full reconciliation, then reloads. It changes no decision, so it asks neither for
// confirmation nor for the administrator role.
QCoro::Task<> StockEcartsScreen::_recalculer() {
  QPointer<StockEcartsScreen> self(this);
  if (_occupe) co_return;
  // Raised before the first wait, so a second click arriving during the calculation finds _occupe
  // set and stops.
  setOccupe(true);
  const bool ok = co_await Reconciliation::reconcilier();
  if (!self) co_return;
  if (ok)
    Avis::info(Reconciliation::dernierMessage(), 4000, window());
  else
    Avis::erreur(Reconciliation::kServeurInjoignable, 4000, window());
  // Reloaded whether or not the server answered, so the screen returns to the differences the
  // service currently holds. This is also the way out of a progress indicator left by a failed
  // load.
  co_await _charger();
  if (self) setOccupe(false);
}
