#include "stock/inventaire_comptage_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "stock/ecran_stock_commun.h"
#include "stock/stock_service.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {

QString cleComptage(const Row& r) {
  const QVariant v = r.value(QStringLiteral("barcode"));
  return v.isNull() ? QString() : v.toString();
}

// A save that outlives the screen (it closed with a count still waiting).
QCoro::Task<> sauverApresFermeture(QString code, QString barcode, QString idSuc, QString produit,
                                   double compte, double pa, double theorique) {
  InventaireService service;
  co_await service.sauverLigne(code, barcode, idSuc, produit, compte, pa, theorique);
}

}  // namespace

InventaireComptageScreen::InventaireComptageScreen(const QString& code, const QString& idSuc, QWidget* parent)
    : PageReponse(parent), _code(code), _idSuc(idSuc) {
  setObjectName(QStringLiteral("InventaireComptageScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(ecranStock::barreTitre(this, QStringLiteral("Comptage physique")));

  auto* corps = disposition::colonne(nullptr, {16, 12, 16, 0}, 8);
  _recherche = saisie::champ(this, QStringLiteral("recherche"),
                             QStringLiteral("Rechercher un produit ou scanner un code…"));
  _recherche->setClearButtonEnabled(true);
  corps->addWidget(_recherche);
  _minuteurRecherche = new QTimer(this);
  _minuteurRecherche->setSingleShot(true);
  connect(_minuteurRecherche, &QTimer::timeout, this,
          [this] { lancerTache(_chargerPage(true), QStringLiteral("Recherche du comptage")); });
  connect(_recherche, &QLineEdit::textChanged, this,
          [this] { _minuteurRecherche->start(horloge::delaiMs(kDelaiRechercheMs)); });
  // A scanner types the code then Enter: filter at once.
  connect(_recherche, &QLineEdit::returnPressed, this, [this] {
    _minuteurRecherche->stop();
    lancerTache(_chargerPage(true), QStringLiteral("Recherche du comptage"));
  });

  _defilement = defilement::zone(this, QStringLiteral("defilementComptage"));
  _liste = surface::fond(_defilement, "transparent");
  _listeLayout = disposition::colonne(_liste, {0, 0, 0, 8}, 8);
  _defilement->setWidget(_liste);
  connect(_defilement->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
    const QScrollBar* b = _defilement->verticalScrollBar();
    if (!_chargement && !_fin && b->maximum() - v < 300)
      lancerTache(_chargerPage(false), QStringLiteral("Page du comptage"));
  });
  corps->addWidget(_defilement, 1);
  racine->addLayout(corps, 1);
  _gardeChamps = new QWidget(this);
  _gardeChamps->hide();

  auto* bas = carte::cadre(this);
  auto* lbas = disposition::ligne(bas, {16, 10, 16, 10});
  _compteurs = libelle::simple(QString(), bas);
  _compteurs->setObjectName(QStringLiteral("compteurs"));
  police::gras(_compteurs);
  lbas->addWidget(_compteurs, 1);
  _boutonValider =
      bouton::simple(QStringLiteral("✓  Valider l'inventaire"), bas, "primaire", QStringLiteral("valider"));
  connect(_boutonValider, &QPushButton::clicked, this,
          [this] { lancerTache(_valider(), QStringLiteral("Validation de l'inventaire")); });
  lbas->addWidget(_boutonValider);
  racine->addWidget(bas);

  clavier::premierFocus(this, _recherche);
  majCompteurs();
  afficherListe();
  lancerTache(_init(), QStringLiteral("Ouverture du comptage"));
  suiviReception::suivre(this, {QStringLiteral("inventaire_lignes"), QStringLiteral("produits")},
                         [this] { return _init(); });
}

InventaireComptageScreen::~InventaireComptageScreen() = default;

void InventaireComptageScreen::hideEvent(QHideEvent* e) {
  _minuteurRecherche->stop();
  // Leaving the screen: a count still waiting for its delay is saved, not lost.
  for (auto it = _minuteurs.cbegin(); it != _minuteurs.cend(); ++it) {
    if (!it.value()->isActive()) continue;
    it.value()->stop();
    const auto n = lecteurNombre::lire(_champs.value(it.key())->text());
    if (!n || *n < 0) continue;
    const Row& p = _fiches[it.key()];
    lancerTache(sauverApresFermeture(_code, it.key(), _idSuc, p.value(QStringLiteral("produit")).toString(),
                                     *n, lecteurNombre::champ(p, "pa"), lecteurNombre::champ(p, "qte")),
                QStringLiteral("Comptage enregistré à la fermeture"));
  }
  PageReponse::hideEvent(e);
}

int InventaireComptageScreen::nbEcarts() const {
  int n = 0;
  for (const Row& l : _lignes)
    if (InventaireService::ecartCompte(lecteurNombre::champ(l, "stock_compte") -
                                       lecteurNombre::champ(l, "stock_theorique")))
      ++n;
  return n;
}

QCoro::Task<> InventaireComptageScreen::_init() {
  QPointer<InventaireComptageScreen> self(this);
  try {
    const QMap<QString, Row> l = co_await _service.lignes(_code, _idSuc);
    if (!self) co_return;
    _lignes = l;
  } catch (const std::exception&) {
    if (!self) co_return;
  }
  majCompteurs();
  co_await _chargerPage(true);
}

QCoro::Task<> InventaireComptageScreen::_chargerPage(bool reset) {
  if (_chargement) co_return;
  QPointer<InventaireComptageScreen> self(this);
  if (reset) {
    _page = 0;
    _fin = false;
    _produits.clear();
  }
  if (_fin) co_return;
  _chargement = true;
  afficherListe();
  try {
    const Rows rows = co_await _service.produitsPage(_page, _recherche->text().trimmed(), _idSuc);
    if (!self) co_return;
    if (rows.size() < InventaireService::kTaillePage) _fin = true;
    _produits += rows;
    ++_page;
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur chargement: ") + texteErreur(e), 4000,
                          theme::kRougeErreur);
  }
  _chargement = false;
  afficherListe();
}

void InventaireComptageScreen::afficherListe() {
  // The fields outlive their cards: what was typed survives reloads.
  for (QLineEdit* c : std::as_const(_champs)) c->setParent(_gardeChamps);
  _theoriques.clear();
  while (QLayoutItem* it = _listeLayout->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
  if (_produits.isEmpty()) {
    auto* vide = new QWidget(_liste);
    auto* lv = new QVBoxLayout(vide);
    lv->addStretch();
    if (_chargement) {
      lv->addWidget(new Anneau(36, vide), 0, Qt::AlignCenter);
    } else {
      auto* t = libelle::simple(QStringLiteral("Aucun produit"), vide, "discret");
      t->setObjectName(QStringLiteral("aucunProduit"));
      lv->addWidget(t, 0, Qt::AlignCenter);
    }
    lv->addStretch();
    _listeLayout->addWidget(vide, 1);
    return;
  }
  for (const Row& p : _produits) _listeLayout->addWidget(carte(p));
  if (!_fin) {
    auto* plus = new Anneau(22, _liste);
    plus->setObjectName(QStringLiteral("pageSuivante"));
    _listeLayout->addWidget(plus, 0, Qt::AlignHCenter);
  }
  _listeLayout->addStretch();
}

QWidget* InventaireComptageScreen::carte(const Row& produit) {
  const QString bc = cleComptage(produit);
  auto* c = carte::cadre(_liste);
  auto* l = disposition::ligne(c, {14, 10, 14, 10});
  auto* textes = disposition::colonne(2);
  auto* nom = new TexteColore(produit.value(QStringLiteral("produit")).toString(), c);
  police::gras(nom);
  nom->setToolTip(nom->text());
  nom->setMinimumWidth(80);
  textes->addWidget(nom);
  auto* theorique = new TexteColore(QString(), c);
  theorique->setObjectName(QStringLiteral("theorique_") + bc);
  textes->addWidget(theorique);
  _theoriques.insert(bc, theorique);
  l->addLayout(textes, 1);

  QLineEdit* champ = _champs.value(bc);
  if (!champ) {
    champ = saisie::champ(c, QStringLiteral("compte_") + bc, QStringLiteral("Compté"));
    champ->setAlignment(Qt::AlignCenter);
    champ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (_lignes.contains(bc))
      champ->setText(montants::formatQuantiteFr(lecteurNombre::champ(_lignes.value(bc), "stock_compte")));
    _champs.insert(bc, champ);
    _fiches.insert(bc, produit);
    auto* minuteur = new QTimer(this);
    minuteur->setSingleShot(true);
    _minuteurs.insert(bc, minuteur);
    connect(minuteur, &QTimer::timeout, this, [this, bc] {
      if (QLineEdit* ch = _champs.value(bc))
        lancerTache(sauver(bc, ch->text()), QStringLiteral("Enregistrement d'un comptage"));
    });
    connect(champ, &QLineEdit::textEdited, this, [this, bc] { _onSaisie(bc); });
  }
  champ->setParent(c);
  champ->setFixedWidth(120);
  auto* colonne = disposition::colonne(2);
  colonne->addWidget(champ);
  l->addLayout(colonne);
  champ->show();
  majCarte(bc);
  return c;
}

void InventaireComptageScreen::majCarte(const QString& barcode) {
  TexteColore* t = _theoriques.value(barcode);
  if (!t) return;
  const Row* produit = nullptr;
  for (const Row& p : _produits)
    if (cleComptage(p) == barcode) produit = &p;
  if (!produit) return;
  const double qte = lecteurNombre::champ(*produit, "qte");
  QString texte = QStringLiteral("Théorique: ") + montants::formatQuantiteFr(qte);
  if (!_lignes.contains(barcode)) {
    t->setText(texte);
    t->setCouleur([] { return theme::texteDiscret(); });
    return;
  }
  const double ecart =
      InventaireService::ecartDecimal(lecteurNombre::champ(_lignes.value(barcode), "stock_compte") - qte);
  texte += QStringLiteral("   Écart: ") + (ecart >= 0 ? QStringLiteral("+") : QString()) +
           montants::formatQuantiteFr(ecart);
  t->setText(texte);
  if (ecart == 0)
    t->setCouleur(&ecranStock::vert);
  else if (ecart > 0)
    t->setCouleur([] { return theme::accent(); });
  else
    t->setCouleur(&ecranStock::rouge);
}

void InventaireComptageScreen::majCompteurs() {
  _compteurs->setText(QStringLiteral("Comptés: ") + QString::number(_lignes.size()) +
                      QStringLiteral("   Écarts: ") + QString::number(nbEcarts()));
}

void InventaireComptageScreen::majBouton() {
  _boutonValider->setEnabled(!_validation);
  _boutonValider->setText(_validation ? QStringLiteral("Veuillez patienter…")
                                      : QStringLiteral("✓  Valider l'inventaire"));
}

void InventaireComptageScreen::_onSaisie(const QString& barcode) {
  QTimer* m = _minuteurs.value(barcode);
  m->stop();
  m->start(horloge::delaiMs(kDelaiSaisieMs));
}

QCoro::Task<> InventaireComptageScreen::sauver(QString barcode, QString texte) {
  QPointer<InventaireComptageScreen> self(this);
  QLineEdit* champ = _champs.value(barcode);
  const auto n = lecteurNombre::lire(texte);
  if (!n || *n < 0) {
    // An emptied field keeps the last saved count; letters or a count below nothing say why
    // nothing was saved.
    if (champ && !texte.trimmed().isEmpty())
      erreurChamp::montrer(champ,
                           n ? QStringLiteral("Ne peut pas être négatif") : lecteurNombre::messageInvalide());
    co_return;
  }
  const Row produit = _fiches.value(barcode);
  const QString nom = produit.value(QStringLiteral("produit")).toString();
  const double pa = lecteurNombre::champ(produit, "pa");
  const double qte = lecteurNombre::champ(produit, "qte");
  ++_sauvegardes;
  try {
    co_await _service.sauverLigne(_code, barcode, _idSuc, nom, *n, pa, qte);
    if (!self) co_return;
    _lignes.insert(barcode, Row{{QStringLiteral("barcode"), barcode},
                                {QStringLiteral("produit"), nom},
                                {QStringLiteral("stock_theorique"), qte},
                                {QStringLiteral("stock_compte"), *n},
                                {QStringLiteral("pa"), pa}});
    majCarte(barcode);
    majCompteurs();
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(this, QStringLiteral("Ligne non enregistrée: ") + texteErreur(e), 4000,
                          theme::kRougeErreur);
  }
  --_sauvegardes;
}

QCoro::Task<> InventaireComptageScreen::_viderSaisies() {
  QPointer<InventaireComptageScreen> self(this);
  QStringList enAttente;
  for (auto it = _minuteurs.cbegin(); it != _minuteurs.cend(); ++it)
    if (it.value()->isActive()) enAttente << it.key();
  for (const QString& bc : enAttente) {
    if (!self) co_return;
    _minuteurs.value(bc)->stop();
    co_await sauver(bc, _champs.value(bc)->text());
  }
}

QCoro::Task<> InventaireComptageScreen::_valider() {
  if (_validation) co_return;
  QPointer<InventaireComptageScreen> self(this);
  _validation = true;
  majBouton();
  // A count typed just before the press belongs to this validation.
  co_await _viderSaisies();
  if (!self) co_return;
  // A count that could not be saved would leave its product out of the inventory without a word.
  QStringList codes = _champs.keys();
  codes.sort();
  for (const QString& bc : std::as_const(codes)) {
    QLineEdit* champ = _champs.value(bc);
    const QString texte = champ->text().trimmed();
    const auto n = lecteurNombre::lire(texte);
    if (texte.isEmpty() || (n && *n >= 0)) continue;
    BarreMessage::montrer(this,
                          QStringLiteral("Comptage invalide pour « ") +
                              _fiches.value(bc).value(QStringLiteral("produit")).toString() +
                              QStringLiteral(" » : corrigez-le ou videz-le avant de valider."),
                          4000, theme::kRougeErreur);
    champ->setFocus(Qt::OtherFocusReason);
    _validation = false;
    majBouton();
    co_return;
  }
  if (_lignes.isEmpty()) {
    BarreMessage::montrer(this, QStringLiteral("Comptez au moins un produit avant de valider"), 4000,
                          theme::kOrangeAvertissement);
    _validation = false;
    majBouton();
    co_return;
  }
  const QString texte = QString::number(_lignes.size()) + QStringLiteral(" produit(s) compté(s), ") +
                        QString::number(nbEcarts()) +
                        QStringLiteral(
                            " écart(s).\n\nLes écarts deviendront des mouvements « Inventaire » et le "
                            "stock de chaque produit sera ajusté au stock compté. Cette action est "
                            "définitive.");
  const bool ok = co_await ecranStock::confirmer(this, QStringLiteral("confirmerValidation"),
                                                 QStringLiteral("Valider l'inventaire ?"), texte,
                                                 QStringLiteral("Valider"));
  if (!self) co_return;
  if (!ok) {
    _validation = false;
    majBouton();
    co_return;
  }
  try {
    const QVariantMap r = co_await _service.valider(_code, _idSuc);
    if (!self) co_return;
    QWidget* hote = Navigateur::de(this);
    BarreMessage::montrer(hote ? hote : this,
                          QStringLiteral("Inventaire validé : ") +
                              r.value(QStringLiteral("nb_ecarts")).toString() +
                              QStringLiteral(" écart(s) ajusté(s)."),
                          4000, theme::kVertSucces);
    _validation = false;
    repondre(true);
    co_return;
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur validation: ") + texteErreur(e), 4000,
                          theme::kRougeErreur);
  }
  _validation = false;
  majBouton();
}
