#include "vente/ventes_par_total_screen.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "auth/admin_guard.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/taches.h"
#include "ui/avis.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/cadre_planche.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"
#include "vente/feuille_articles.h"
#include "vente/panier_ventes.h"

namespace {
using nombresVente::toDouble;

// A keypad key drawn as a true circle at any size (the shared round button is 52 px).
class ToucheRondeMontant : public QAbstractButton {
 public:
  ToucheRondeMontant(const QString& texte, bool effacer, QWidget* parent)
      : QAbstractButton(parent), _effacer(effacer) {
    setText(texte);
    setCursor(Qt::PointingHandCursor);
  }
  QSize sizeHint() const override { return {64, 64}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor fond = theme::fondSecondaire();
    if (isDown()) fond = fond.darker(theme::estSombre() ? 70 : 115);
    p.setPen(QPen(theme::texteDiscret(), 1.2));
    p.setBrush(fond);
    p.drawEllipse(r);
    QFont f = font();
    f.setPixelSize(std::max(12, int(height() * 0.36)));
    p.setFont(f);
    p.setPen(_effacer ? theme::couleurs().erreur : theme::texte());
    p.drawText(rect(), Qt::AlignCenter, text());
  }

 private:
  bool _effacer;
};
}  // namespace

namespace ventesParTotalScreen {
namespace {
// The keypad's amount, or why it is none: a third decimal or a sum beyond reason is refused, not sold.
lecteurNombre::MontantSaisi montant(const QString& texte) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::montant(texte, QStringLiteral("Montant"), regles);
}
}  // namespace
}  // namespace ventesParTotalScreen

namespace {
double lireMontant(const QString& texte) { return ventesParTotalScreen::montant(texte).valeur.value_or(0); }
}  // namespace

VentesParTotalScreen::VentesParTotalScreen(const QVariantMap& a, QWidget* parent) : QWidget(parent) {
  lireNombreVentes = comptage();
  setObjectName(QStringLiteral("VentesParTotalScreen"));
  setAutoFillBackground(true);
  _p.barcode = a.value(QStringLiteral("barcode")).toString();
  _p.categorie = a.value(QStringLiteral("id_categorie")).toString();
  _p.id = a.value(QStringLiteral("id")).toLongLong();
  _p.nature = a.value(QStringLiteral("nature")).toString();
  _p.nom = a.value(QStringLiteral("produit")).toString();
  _p.pa = toDouble(a.value(QStringLiteral("pa")));
  _p.pv = toDouble(a.value(QStringLiteral("pv")));
  _p.stock = toDouble(a.value(QStringLiteral("qte")));
  _p.tva = toDouble(a.value(QStringLiteral("tva")));
  _p.quantitePanier = toDouble(a.value(QStringLiteral("quantite_panier")));

  auto* racine = disposition::colonne(this, {}, 0);
  const planche::Barre b = planche::barrePage(this, QStringLiteral("retourParTotal"), 12);
  QWidget* barre = b.barre;
  QHBoxLayout* lb = b.ligne;
  auto* titre = libelle::simple(_p.nom, barre, "titre");
  titre->setObjectName(QStringLiteral("titreParTotal"));
  titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  lb->addWidget(titre, 1);
  auto* panier = bouton::outil(QStringLiteral("🛒"), QStringLiteral("Panier"), barre,
                               QStringLiteral("panierParTotal"), "icone");
  panier->setFixedSize(44, 40);
  connect(panier, &QToolButton::clicked, this, [this] {
    lancerTache(afficherArticlesVentes(), QStringLiteral("Panier de la vente par montant"));
  });
  _badge = libelle::simple(QStringLiteral("0"), panier, "badge");
  _badge->setObjectName(QStringLiteral("badgeParTotal"));
  _badge->setProperty("teinte", "stock");
  _badge->setAlignment(Qt::AlignCenter);
  _badge->setMinimumWidth(18);
  _badge->move(24, 0);
  _badge->hide();
  lb->addWidget(panier);
  planche::logoSombre(b, 0);
  racine->addWidget(barre);

  auto* corps = new QWidget(this);
  auto* lc = disposition::colonne(corps, {20, 14, 20, 14}, 10);
  auto* carte = carte::cadre(corps);
  auto* lca = new QVBoxLayout(carte);
  _affichage = libelle::simple(_montant, carte);
  _affichage->setObjectName(QStringLiteral("montantParTotal"));
  _affichage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lca->addWidget(_affichage);
  lc->addWidget(carte);
  _ligneManque = libelle::simple(QString(), corps, "erreur");
  _ligneManque->setObjectName(QStringLiteral("manqueParTotal"));
  _ligneManque->setAlignment(Qt::AlignCenter);
  lc->addWidget(_ligneManque);

  const QList<QStringList> rangees{{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {".", "0", "⌫"}};
  for (const QStringList& r : rangees) {
    auto* ligne = new QHBoxLayout;
    ligne->addStretch(1);
    for (const QString& t : r) ligne->addWidget(construireBoutonChiffre(t));
    ligne->addStretch(1);
    lc->addLayout(ligne);
  }
  lc->addStretch(1);
  _ajouter = bouton::simple(QStringLiteral("Ajouter"), corps, "primaire", QStringLiteral("ajouterParTotal"));
  _ajouter->setProperty("taille", "grand");
  connect(_ajouter, &QPushButton::clicked, this,
          [this] { lancerTache(surAjouter(), QStringLiteral("Ajout par montant")); });
  lc->addWidget(_ajouter);
  racine->addWidget(corps, 1);

  clavier::premierFocus(this, _ajouter);
  clavier::actionPrincipale(this, _ajouter);
  clavier::retour(this);
  calculerQuantite();
  lancerTache(lireNombreVentes(), QStringLiteral("Comptage du panier par montant"));
  suiviReception::suivre(this, {QStringLiteral("ventes")}, [this] { return lireNombreVentes(); });
}

QAbstractButton* VentesParTotalScreen::construireBoutonChiffre(const QString& touche) {
  const bool effacer = touche == QStringLiteral("⌫");
  auto* b = new ToucheRondeMontant(touche, effacer, this);
  b->setObjectName(effacer ? QStringLiteral("toucheEffacer")
                           : QStringLiteral("touche_") +
                                 (touche == QLatin1String(".") ? QStringLiteral("point") : touche));
  if (effacer) b->setToolTip(QStringLiteral("Effacer"));
  b->setFocusPolicy(Qt::NoFocus);
  connect(b, &QPushButton::clicked, this, [this, touche, effacer] {
    if (effacer)
      surSupprimer();
    else
      surTouche(touche);
  });
  _touches << b;
  return b;
}

void VentesParTotalScreen::surTouche(const QString& touche) {
  if (touche == QLatin1String(".")) {
    if (_montant.contains(QLatin1Char('.'))) return;
    _montant += touche;
  } else if (_montant == QLatin1String("0")) {
    _montant = touche;
  } else {
    _montant += touche;
  }
  calculerQuantite();
}

void VentesParTotalScreen::surSupprimer() {
  _montant = _montant.size() <= 1 ? QStringLiteral("0") : _montant.left(_montant.size() - 1);
  calculerQuantite();
}

void VentesParTotalScreen::calculerQuantite() {
  _quantite = lireMontant(_montant) / _p.pv;
  // 0 / 0 compares false: no shortage.
  _manque = _quantite > _p.stock;
  redessiner();
}

bool VentesParTotalScreen::manqueRefuse() const {
  const bool permis =
      preference::estOui("vendre_sans_stock") || preference::estOui("vente_stock_insuffisant");
  return _manque && _p.nature == QLatin1String("Produit") && !permis;
}

bool VentesParTotalScreen::surTerminalClient() const {
  return preference::texte("reseau_local_serveur") != QLatin1String("oui") &&
         preference::estOui("reseau_local");
}

bool VentesParTotalScreen::ajoutPossible() const {
  // A price of 0 or less gives no finite quantity to write.
  return _p.pv > 0 && lireMontant(_montant) > 0 && !_ajoutEnCours && !manqueRefuse();
}

void VentesParTotalScreen::redessiner() {
  _affichage->setText(_montant);
  if (_p.pv <= 0)
    _ligneManque->setText(QStringLiteral("Prix unitaire invalide : vente impossible."));
  else if (const lecteurNombre::MontantSaisi lu = ventesParTotalScreen::montant(_montant); !lu)
    _ligneManque->setText(lu.refus);
  else if (manqueRefuse())
    _ligneManque->setText(QStringLiteral("Stock insuffisant (") + montants::formatQuantiteFr(_p.stock) +
                          QStringLiteral(" disponible)"));
  else
    _ligneManque->clear();
  _ligneManque->setVisible(!_ligneManque->text().isEmpty());
  _ajouter->setEnabled(ajoutPossible());
  _badge->setText(QString::number(_nombreLignes));
  _badge->adjustSize();
  _badge->setVisible(_nombreLignes > 0);
}

void VentesParTotalScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  dimensionner();
}

void VentesParTotalScreen::keyPressEvent(QKeyEvent* e) {
  // At a desk the keyboard types the amount as the keypad does.
  const QString t = e->text();
  if (e->key() == Qt::Key_Backspace)
    surSupprimer();
  else if (t.size() == 1 && t[0].isDigit())
    surTouche(t);
  else if (t == QLatin1String(".") || t == QLatin1String(","))
    surTouche(QStringLiteral("."));
  else
    QWidget::keyPressEvent(e);
}

void VentesParTotalScreen::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // A theme switch polishes the amount's font away.
  if (e->type() == QEvent::StyleChange) dimensionner();
}

void VentesParTotalScreen::dimensionner() {
  // A fifth of the width, as long as four rows still fit a short window.
  const int cote = std::max(44, std::min(int(width() * 0.2), (height() - 300) / 4 - 8));
  for (QAbstractButton* t : _touches) t->setFixedSize(cote, cote);
  QFont fm = _affichage->font();
  fm.setBold(true);
  fm.setPixelSize(std::clamp(int(width() * 0.08), 18, 72));
  _affichage->setFont(fm);
}

ComptageVentes VentesParTotalScreen::comptage() {
  return {this,
          ComptageVentes::local(
              this, [](Executor& db) { return double(VentesServeurService::nombreLignesUtilisateur(db)); },
              [] {
                if (!preference::texte("id").isEmpty()) return true;
                qInfo().noquote() << QStringLiteral(
                    "Identifiant de facture absent des préférences : panier non compté");
                return false;
              }),
          [this](double n) {
            _nombreLignes = int(n);
            redessiner();
          },
          QStringLiteral("Erreur lors du comptage des ventes : ")};
}

QCoro::Task<> VentesParTotalScreen::surAjouter() {
  QPointer<VentesParTotalScreen> self(this);
  if (!ajoutPossible()) co_return;
  const double montant = lireMontant(_montant);
  const double stock = _p.quantitePanier + _p.stock;
  qInfo().noquote() << QStringLiteral("Valeur saisie: ") + enTexte::decimal(montant);
  qInfo().noquote() << QStringLiteral("Quantité calculée: ") + enTexte::decimal(_quantite);
  qInfo().noquote() << QStringLiteral("Quantité stock : ") + enTexte::decimal(stock);
  qInfo().noquote() << QStringLiteral("Quantité restant : ") + enTexte::decimal(stock - _quantite);
  _ajoutEnCours = true;
  redessiner();
  try {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
    const auto r = VentesServeurService::ajouterParMontant(_p, _quantite, surTerminalClient());
    if (r == VentesServeurService::Ajout::StockInsuffisant) {
      const QString texte = QStringLiteral("Stock insuffisant pour cette vente.");
      BarreMessage::montrer(this, texte, 4000, theme::kRougeErreur);
      Avis::erreur(texte, 5000, window());
    } else {
      _ajoutEnCours = false;
      Navigateur::de(this)->replace(QStringLiteral("VentesScreen"));
      co_return;
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 5000, window());
  }
  if (!self) co_return;
  _ajoutEnCours = false;
  redessiner();
}

QCoro::Task<> VentesParTotalScreen::afficherArticlesVentes() {
  QPointer<VentesParTotalScreen> self(this);
  if (preference::texte("id").isEmpty()) {
    qInfo().noquote() << QStringLiteral("ID de facture vide");
    co_return;
  }
  Rows lignes;
  try {
    Executor* db = co_await DatabaseService::instance().database();
    if (!self) co_return;
    lignes = VentesServeurService::lignesPanier(*db);
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("Erreur: ") + texteErreur(e);
    BarreMessage::montrer(this, QStringLiteral("Erreur: ") + texteErreur(e), 4000, theme::kRougeErreur);
    co_return;
  }
  feuilleArticles::Options o;
  o.titreTotal = QStringLiteral("TOTAL GÉNÉRAL");
  o.totalLigne = [](const Row& l) {
    return toDouble(l.value(QStringLiteral("qte"))) * toDouble(l.value(QStringLiteral("pv")));
  };
  o.supprimer = [self](const Row& ligne) {
    if (self) lancerTache(self->supprimerArticle(ligne), QStringLiteral("Retrait du panier par montant"));
  };
  o.toucherArticle = [self](const Row& ligne) {
    if (!self) return;
    const QString bc = ligne.value(QStringLiteral("barcode")).toString();
    BarreMessage::montrer(self, QStringLiteral("Code-barres: ") + (bc.isEmpty() ? QStringLiteral("N/A") : bc),
                          2000);
    if (self->_feuille) self->_feuille->close();
  };
  _feuille = feuilleArticles::ouvrir(this, lignes, o);
}

QCoro::Task<> VentesParTotalScreen::supprimerArticle(Row ligne) {
  QPointer<VentesParTotalScreen> self(this);
  const bool oui = co_await feuilleArticles::accordSuppression(this, ligne);
  if (!self || !oui) co_return;
  try {
    VentesServeurService::supprimerLigne(ligne, surTerminalClient());
  } catch (const std::exception& e) {
    BarreMessage::montrer(this, QStringLiteral("Erreur lors de la suppression: ") + texteErreur(e), 4000,
                          theme::kRougeErreur);
    co_return;
  }
  // On the window: this screen gives way at once.
  BarreMessage::montrer(window(), QStringLiteral("Article supprimé avec succès"), 4000, theme::kVertSucces);
  if (_feuille) {
    _feuille->close();
    Navigateur::de(this)->replace(QStringLiteral("VentesScreen"));
  }
}
