#include "vente/feuille_vente_par_total.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"
#include "ui/voile.h"

FeuilleVenteParTotal::FeuilleVenteParTotal(Produit produit, QWidget* parent)
    : QDialog(parent), _p(std::move(produit)) {
  setObjectName(QStringLiteral("FeuilleVenteParTotal"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setProperty("role", "feuille");
  auto* cadre = disposition::colonne(this, {});
  auto* defil = defilement::zone(this);
  defil->setProperty("role", "transparent");
  auto* contenu = new QWidget(defil);
  _contenu = contenu;
  contenu->setProperty("role", "transparent");
  defil->setWidget(contenu);
  cadre->addWidget(defil);
  auto* l = disposition::colonne(contenu, {20, 10, 20, 18}, 10);

  auto* poignee = new QLabel(contenu);
  poignee->setProperty("role", "poignee");
  poignee->setFixedSize(40, 4);
  l->addWidget(poignee, 0, Qt::AlignHCenter);

  auto* nom = libelle::simple(_p.nom, contenu, {}, QStringLiteral("nomProduitTotal"));
  nom->setAlignment(Qt::AlignCenter);
  nom->setWordWrap(true);
  QFont fn = nom->font();
  fn.setPointSize(18);
  fn.setBold(true);
  nom->setFont(fn);
  nom->setMaximumHeight(QFontMetrics(fn).lineSpacing() * 2 + 4);
  l->addWidget(nom);

  QString detail = QStringLiteral("PU : ") + montants::formatMontant(_p.prixUnitaire, _p.devise);
  if (_p.tva > 0)
    detail += QStringLiteral("  •  TVA ") + montants::formatQuantiteFr(_p.tva) + QStringLiteral(" %");
  if (_p.remiseUnitaire > 0) detail += QStringLiteral("  •  Remise ") + montants::formatFr(_p.remiseUnitaire);
  if (_p.nature == QLatin1String("Produit"))
    detail += QStringLiteral("  •  Stock ") + montants::formatQuantiteFr(_p.stock);
  auto* ligneDetail = libelle::simple(detail, contenu, "discret", QStringLiteral("detailProduitTotal"));
  ligneDetail->setAlignment(Qt::AlignCenter);
  QFont fd = ligneDetail->font();
  fd.setPointSize(12);
  ligneDetail->setFont(fd);
  l->addWidget(ligneDetail);

  auto* boite = carte::cadre(contenu);
  auto* lb = new QVBoxLayout(boite);
  auto* legende =
      libelle::simple(QStringLiteral("Montant à payer (") + _p.devise + QLatin1Char(')'), boite, "discret");
  lb->addWidget(legende, 0, Qt::AlignHCenter);
  _affichage = new QLabel(boite);
  _affichage->setObjectName(QStringLiteral("montantTotal"));
  QFont fm = _affichage->font();
  fm.setPointSize(34);
  fm.setBold(true);
  _affichage->setFont(fm);
  lb->addWidget(_affichage, 0, Qt::AlignHCenter);
  l->addWidget(boite);

  _banniere = new QLabel(contenu);
  _banniere->setObjectName(QStringLiteral("banniereTotal"));
  _banniere->setAlignment(Qt::AlignCenter);
  _banniere->setWordWrap(true);
  _banniere->setProperty("role", "encadre");
  l->addWidget(_banniere);

  const QList<QStringList> rangees{{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
  for (const QStringList& r : rangees) {
    QList<QPushButton*> t;
    for (const QString& c : r) t << _touche(c);
    l->addLayout(_rangee(t));
  }
  l->addLayout(_rangee({_touche(QStringLiteral(".")), _touche(QStringLiteral("0")), _toucheEffacer()}));

  _ajouter =
      bouton::simple(QStringLiteral("🛒  Ajouter"), contenu, "succes", QStringLiteral("ajouterTotal"));
  _ajouter->setProperty("taille", "grand");
  _ajouter->setFixedHeight(52);
  connect(_ajouter, &QPushButton::clicked, this, &FeuilleVenteParTotal::_valider);
  l->addWidget(_ajouter);

  clavier::actionPrincipale(this, _ajouter);
  clavier::retour(this);
  redessiner();
}

QPushButton* FeuilleVenteParTotal::_touche(const QString& texte) {
  auto* b = new QPushButton(texte, this);
  b->setObjectName(QStringLiteral("touche_") +
                   (texte == QLatin1String(".") ? QStringLiteral("point") : texte));
  b->setProperty("forme", "rond");
  b->setFocusPolicy(Qt::NoFocus);
  connect(b, &QPushButton::clicked, this, [this, texte] { _tape(texte); });
  _touches << b;
  return b;
}

QPushButton* FeuilleVenteParTotal::_toucheEffacer() {
  auto* b = bouton::simple(QStringLiteral("⌫"), this, "danger", QStringLiteral("toucheEffacer"));
  b->setToolTip(QStringLiteral("Effacer"));
  b->setProperty("forme", "rond");
  b->setFocusPolicy(Qt::NoFocus);
  connect(b, &QPushButton::clicked, this, &FeuilleVenteParTotal::_efface);
  _touches << b;
  return b;
}

QHBoxLayout* FeuilleVenteParTotal::_rangee(const QList<QPushButton*>& touches) {
  auto* r = new QHBoxLayout;
  r->addStretch(1);
  for (QPushButton* t : touches) r->addWidget(t);
  r->addStretch(1);
  return r;
}

void FeuilleVenteParTotal::_banner(const QString& texte, const QString& genre) {
  _banniere->setText(texte);
  theme::marquer(_banniere, "role", genre == QLatin1String("info") ? QStringLiteral("encadre") : genre);
  _banniere->setProperty("genreBanniere", genre);
}

double FeuilleVenteParTotal::prixNet() const {
  return _p.prixUnitaire * (1 + _p.tva / 100.0) - _p.remiseUnitaire;
}

namespace feuilleVenteParTotal {
namespace {
// A third decimal or a sum beyond reason is refused, not read as what it looks like.
lecteurNombre::MontantSaisi montant(const QString& texte) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  return lecteurNombre::montant(texte, QStringLiteral("Montant à payer"), regles);
}
}  // namespace
}  // namespace feuilleVenteParTotal

double FeuilleVenteParTotal::_montantLu() const {
  return feuilleVenteParTotal::montant(_montant).valeur.value_or(0);
}

double FeuilleVenteParTotal::_quantite() const { return prixNet() > 0 ? _montantLu() / prixNet() : 0; }
bool FeuilleVenteParTotal::estService() const { return _p.nature != QLatin1String("Produit"); }
bool FeuilleVenteParTotal::gereStock() const { return !estService() && !_p.manquePermis; }
bool FeuilleVenteParTotal::stockInsuffisant() const { return gereStock() && _quantite() > _p.stock; }
bool FeuilleVenteParTotal::peutAjouter() const {
  return prixNet() > 0 && _montantLu() > 0 && _quantite() > 0 && !stockInsuffisant();
}

void FeuilleVenteParTotal::_tape(const QString& touche) {
  if (touche == QLatin1String(".")) {
    if (!_montant.contains(QLatin1Char('.'))) _montant += touche;
  } else if (_montant == QLatin1String("0")) {
    _montant = touche;
  } else {
    _montant += touche;
  }
  redessiner();
}

void FeuilleVenteParTotal::_efface() {
  _montant = _montant.size() <= 1 ? QStringLiteral("0") : _montant.left(_montant.size() - 1);
  redessiner();
}

void FeuilleVenteParTotal::_valider() {
  if (!peutAjouter()) return;
  _resultat = _quantite();
  accept();
}

void FeuilleVenteParTotal::redessiner() {
  _affichage->setText(_montant);
  if (!prixValide())
    _banner(QStringLiteral("Prix unitaire invalide : vente impossible."), QStringLiteral("erreur"));
  else if (const lecteurNombre::MontantSaisi lu = feuilleVenteParTotal::montant(_montant); !lu)
    _banner(lu.refus, QStringLiteral("erreur"));
  else if (stockInsuffisant())
    _banner(QStringLiteral("Stock insuffisant : ") + montants::formatQuantiteFr(_p.stock) +
                QStringLiteral(" disponible(s)."),
            QStringLiteral("erreur"));
  else if (_montantLu() > 0)
    _banner(QStringLiteral("≈ ") + QString::number(_quantite(), 'f', 3) + QLatin1Char(' ') +
                (estService() ? QStringLiteral("prestation(s)") : QStringLiteral("unité(s)")),
            QStringLiteral("succes"));
  else
    _banner(QStringLiteral("Saisissez le montant demandé par le client."), QStringLiteral("info"));
  _ajouter->setEnabled(peutAjouter());
}

void FeuilleVenteParTotal::dimensionnerTouches() {
  const QWidget* fen = parentWidget() ? parentWidget()->window() : this;
  const int cote = std::clamp(int(fen->width() * 0.16), 48, 74);
  for (QPushButton* t : _touches) {
    t->setFixedSize(cote, cote);
    QFont f = t->font();
    f.setPixelSize(std::max(10, int(cote * 0.34)));
    t->setFont(f);
  }
}

void FeuilleVenteParTotal::ouvrir(QWidget* fenetre) {
  dimensionnerTouches();
  const int largeur = std::min(fenetre->width(), 560);
  setFixedWidth(largeur);
  // Grows with its content up to 85 % of the window, then scrolls.
  const int hauteur = std::min(_contenu->sizeHint().height() + 2, int(fenetre->height() * 0.85));
  resize(largeur, hauteur);
  move(fenetre->mapToGlobal(QPoint((fenetre->width() - largeur) / 2, fenetre->height() - hauteur)));
  poserVoile(this);
  open();
}
