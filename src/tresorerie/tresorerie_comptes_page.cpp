#include "tresorerie/tresorerie_comptes_page.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/entete_entreprise.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "tresorerie/elements_tresorerie.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace et = elementsTreso;

// What a deposit, withdrawal or transfer sheet holds while it is open.
struct FormMouvementTreso {
  bool apport = true;
  Row compte;
  Row destination;
  QString devise;
  std::shared_ptr<QDate> date;
  QLineEdit* montant = nullptr;
  QLineEdit* motif = nullptr;
};

struct FormCompteTreso {
  QString iu;
  QLineEdit *nom = nullptr, *code = nullptr, *institution = nullptr, *numero = nullptr, *titulaire = nullptr,
            *telephone = nullptr;
  QComboBox* genre = nullptr;
  QPlainTextEdit* note = nullptr;
  QStringList devises;
};

namespace {
const QStringList kGenresTreso{QStringLiteral("Coffre"), QStringLiteral("Banque"),
                               QStringLiteral("Mobile money"), QStringLiteral("Caisse centrale"),
                               QStringLiteral("Autre")};

// A movement's amount as typed, as every form reads it ("1 000", "12,50"): above zero.
lecteurNombre::MontantSaisi lireMontantTreso(const QString& saisi) {
  lecteurNombre::ReglesMontant regles;
  regles.nonNul = true;
  return lecteurNombre::montant(saisi, QStringLiteral("Montant"), regles);
}

ChampsFormulaire champsListeDevisesTreso(const QString& idm) {
  return {{QStringLiteral("action"), QStringLiteral("list")}, {QStringLiteral("idm"), idm}};
}

QStringList devisesLocalesTreso(const QString& idm) {
  QStringList liste;
  for (const Row& r : DatabaseService::instance().rawQuery(
           QStringLiteral("SELECT DISTINCT devise FROM devises WHERE idm=? AND status='0'"), {idm})) {
    const QString d = r.value(QStringLiteral("devise")).toString();
    if (!d.isEmpty()) liste << d;
  }
  return liste;
}

QStringList devisesParDefautTreso() { return {QStringLiteral("USD"), QStringLiteral("FC")}; }

QStringList decouperDevisesTreso(const QString& texte) {
  QStringList r;
  for (const QString& p : texte.split(QRegularExpression(QStringLiteral("[;,/\\s]+")), Qt::SkipEmptyParts)) {
    const QString d = p.trimmed().toUpper();
    if (!d.isEmpty()) r << d;
  }
  return r;
}
}  // namespace

TresorerieComptesPage::TresorerieComptesPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TresorerieComptesPage"));
  construire();
  lancerTache(_load(), QStringLiteral("Trésorerie"));
  suiviReception::suivre(this,
                         {QStringLiteral("comptes_tresorerie"), QStringLiteral("devises"),
                          QStringLiteral("mouvements_tresorerie")},
                         [this] { return _load(); });
}

TresorerieComptesPage::~TresorerieComptesPage() = default;

void TresorerieComptesPage::construire() {
  auto* racine = disposition::colonne(this, {}, 0);
  QFrame* barre = et::barre(this, QStringLiteral("Comptes de trésorerie"));
  auto* ligne = static_cast<QHBoxLayout*>(barre->layout());
  ligne->addWidget(new ImageTheme(QStringLiteral("assets/images/logomeruva.png"), QSize(40, 35), barre));
  QToolButton* actualiser =
      et::boutonIcone(QStringLiteral("⟳"), QStringLiteral("Actualiser"), QStringLiteral("actualiser"), barre);
  ligne->addWidget(actualiser);
  _menu =
      et::boutonIcone(QStringLiteral("⋮"), QStringLiteral("Menu"), QStringLiteral("menuTresorerie"), barre);
  ligne->addWidget(_menu);
  racine->addWidget(barre);
  connect(barre->findChild<QToolButton*>(QStringLiteral("retour")), &QToolButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this)) nav->back();
  });
  connect(actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("Trésorerie")); });
  _menu->setPopupMode(QToolButton::InstantPopup);
  _menu->setMenu(new QMenu(_menu));
  _menu->menu()->setObjectName(QStringLiteral("menuPrincipal"));

  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addStretch();
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  la->addStretch();
  _pile->addWidget(attente);
  auto* defile = defilement::zone(_pile, QStringLiteral("listeComptes"));
  _corps = surface::fond(nullptr, "transparent");
  auto* centre = disposition::ligne(_corps, {16, 14, 16, 80});
  auto* colonne = new QWidget(_corps);
  colonne->setMaximumWidth(860);
  _contenu = disposition::colonne(colonne, {}, 12);
  centre->addWidget(colonne, 1);
  defile->setWidget(_corps);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);

  _nouveau =
      bouton::simple(QStringLiteral("+  Nouveau compte"), this, "primaire", QStringLiteral("nouveauCompte"));
  _nouveau->setProperty("forme", "pilule");
  _nouveau->setMinimumHeight(48);
  _nouveau->hide();
  connect(_nouveau, &QPushButton::clicked, this,
          [this] { lancerTache(_formulaireCompte(), QStringLiteral("Trésorerie: compte")); });
  clavier::retour(this);
  clavier::premierFocus(this, actualiser);
}

void TresorerieComptesPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placerBoutonFlottant();
}

void TresorerieComptesPage::placerBoutonFlottant() {
  _nouveau->adjustSize();
  _nouveau->move(width() - _nouveau->width() - 20, height() - _nouveau->height() - 20);
  _nouveau->raise();
}

QCoro::Task<> TresorerieComptesPage::_load() {
  QPointer<TresorerieComptesPage> self(this);
  const int numero = ++_chargements;
  _chargement = true;
  _pile->setCurrentIndex(0);
  _nouveau->hide();
  const auto& p = PreferencesStore::instance();
  _online = p.texte(QStringLiteral("internet_only")) == QLatin1String("oui");
  _controleFonds = p.texte(QStringLiteral("solde_conditionne_sortie")) == QLatin1String("oui");
  _idm = p.texte(QStringLiteral("idm"));
  _idsuc = p.texte(QStringLiteral("idsuc"));
  _role = p.texte(QStringLiteral("role"));
  const EnteteEntreprise firme = EnteteEntreprise::lire();
  _nom = firme.nom;
  _nomSuccursale = firme.succursale;
  _entreprise = firme.entreprise;
  _adresse = firme.adresse;
  _telephone = firme.telephone;
  Rows comptes;
  SoldesTresorerie soldes;
  std::optional<QStringList> devises;
  QString erreur;
  try {
    comptes = co_await TresorerieService::comptes();
    if (!self) co_return;
    soldes = co_await TresorerieService::soldesParCompte();
    if (!self) co_return;
    devises = co_await _chargerDevises();
  } catch (const std::exception& e) {
    erreur = texteErreur(e);
  }
  // Only the latest load shows: an earlier one ending last would bring back older figures.
  if (!self || numero != _chargements) co_return;
  if (erreur.isEmpty()) {
    _comptes = comptes;
    _soldes = soldes;
    if (devises) _devises = *devises;
  } else {
    _comptes.clear();
    _soldes.clear();
    if (isVisible()) messageErreur(QStringLiteral("Erreur de chargement : ") + erreur);
  }
  _chargement = false;
  afficher();
}

QCoro::Task<QStringList> TresorerieComptesPage::_chargerDevises() {
  // The page may go while the answer comes: nothing of it is read after the wait.
  const bool online = _online;
  const QString idm = _idm;
  QStringList liste;
  try {
    if (online) {
      const ChampsFormulaire champs = champsListeDevisesTreso(idm);
      const QString chemin = QStringLiteral("/meruva/mob/api_devises.php");
      const int delai = horloge::delaiMs(15000);
      const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(chemin, champs, delai);
      const QJsonObject o = r.ok() ? QJsonDocument::fromJson(r.corps).object() : QJsonObject();
      if (o.value(QStringLiteral("status")).toString() == QLatin1String("success"))
        for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray()) {
          const QString d = serveur::texte(v.toObject().value(QStringLiteral("devise")));
          if (!d.isEmpty() && !liste.contains(d)) liste << d;
        }
    } else {
      co_await DatabaseService::instance().database();
      liste = devisesLocalesTreso(idm);
    }
  } catch (const std::exception&) {
    liste.clear();
  }
  co_return liste.isEmpty() ? devisesParDefautTreso() : liste;
}

QStringList TresorerieComptesPage::_devisesDuCompte(const std::optional<Row>& compte) const {
  const QString texte = compte ? enTexte::champ(*compte, "devises").trimmed() : QString();
  if (texte.isEmpty()) return _devises;
  const QStringList r = decouperDevisesTreso(texte);
  return r.isEmpty() ? _devises : r;
}

QStringList TresorerieComptesPage::_devisesCommunes(const Row& a, const Row& b) const {
  const QStringList db = _devisesDuCompte(b);
  QStringList r;
  for (const QString& d : _devisesDuCompte(a))
    if (db.contains(d)) r << d;
  return r.isEmpty() ? _devises : r;
}

QString TresorerieComptesPage::_nomCompte(const QString& iu) const {
  for (const Row& c : _comptes)
    if (enTexte::champ(c, "iu") == iu) return enTexte::champ(c, "nom");
  return {};
}

QList<QPair<QString, double>> TresorerieComptesPage::_totauxParDevise() const {
  QList<QPair<QString, double>> totaux;
  for (auto it = _soldes.cbegin(); it != _soldes.cend(); ++it)
    for (auto d = it.value().cbegin(); d != it.value().cend(); ++d) {
      auto trouve =
          std::find_if(totaux.begin(), totaux.end(), [&](const auto& t) { return t.first == d.key(); });
      if (trouve == totaux.end())
        totaux.append({d.key(), d.value()});
      else
        trouve->second += d.value();
    }
  return totaux;
}

// ---- the screen ----

void TresorerieComptesPage::afficher() {
  QMenu* menu = _menu->menu();
  menu->clear();
  menu->addAction(QStringLiteral("Historique des mouvements"), this,
                  [this] { lancerTache(_ouvrirHistorique(), QStringLiteral("Trésorerie: historique")); });
  menu->addAction(QStringLiteral("Rapport par compte"), this,
                  [this] { lancerTache(_ouvrirRapport(), QStringLiteral("Trésorerie: rapport")); });
  if (!_online) {
    menu->addAction(QStringLiteral("Importer les données"), this,
                    [this] { lancerTache(_importer(), QStringLiteral("Trésorerie: import")); });
    menu->addAction(QStringLiteral("Exporter les données"), this,
                    [this] { lancerTache(_exporter(), QStringLiteral("Trésorerie: export")); });
  }
  while (QLayoutItem* item = _contenu->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);  // out of the layout's parent at once; freed when the event loop comes back
      w->deleteLater();
    }
    delete item;
  }
  _contenu->addWidget(carteTotal());
  _contenu->addWidget(actions());
  auto* titre =
      libelle::enveloppe(_comptes.isEmpty() ? QStringLiteral("Aucun compte enregistré")
                                            : QStringLiteral("Mes comptes (%1)").arg(_comptes.size()),
                         _corps, "sous-titre");
  titre->setObjectName(QStringLiteral("enteteComptes"));
  _contenu->addWidget(titre);
  if (_comptes.isEmpty())
    _contenu->addWidget(vide());
  else
    for (const Row& c : _comptes) _contenu->addWidget(carteCompte(c));
  _contenu->addStretch(1);
  _pile->setCurrentIndex(1);
  _nouveau->setVisible(isAdmin());
  placerBoutonFlottant();
}

QWidget* TresorerieComptesPage::carteTotal() {
  auto* carte = et::carte(_corps, QStringLiteral("carteTotal"));
  auto* col = disposition::colonne(carte, {16, 14, 16, 14});
  col->addWidget(libelle::enveloppe(QStringLiteral("Trésorerie disponible"), carte, "sous-titre"));
  QList<QPair<QString, double>> totaux = _totauxParDevise();
  totaux.removeIf([](const auto& t) { return montants::centimes(t.second) == 0; });
  if (totaux.isEmpty()) {
    auto* aucun = libelle::enveloppe(QStringLiteral("Aucun solde pour le moment"), carte, "discret");
    aucun->setObjectName(QStringLiteral("aucunSolde"));
    col->addWidget(aucun);
    return carte;
  }
  auto* ligne = new QHBoxLayout;
  for (const auto& [devise, total] : totaux) {
    auto* b = new et::BadgeMontant(montants::formatMontantDocument(total, devise), total < 0, true, carte);
    b->setObjectName(QStringLiteral("total_") + devise);
    ligne->addWidget(b);
  }
  ligne->addStretch(1);
  col->addLayout(ligne);
  return carte;
}

QWidget* TresorerieComptesPage::actions() {
  auto* zone = new QWidget(_corps);
  auto* ligne = disposition::ligne(zone, {});
  const auto bouton = [&](const QString& texte, const QString& nom, const QColor& couleur) {
    auto* b = new et::BoutonAction(texte, couleur, zone);
    b->setObjectName(nom);
    ligne->addWidget(b);
    return b;
  };
  if (isAdmin()) {
    connect(bouton(QStringLiteral("↙  Apport"), QStringLiteral("apport"), QColor(0x2E, 0x7D, 0x32)),
            &QPushButton::clicked, this,
            [this] { lancerTache(_formulaireMouvement(true), QStringLiteral("Trésorerie: apport")); });
    connect(bouton(QStringLiteral("↗  Retrait"), QStringLiteral("retrait"), QColor(0xB3, 0x4A, 0x00)),
            &QPushButton::clicked, this,
            [this] { lancerTache(_formulaireMouvement(false), QStringLiteral("Trésorerie: retrait")); });
    connect(bouton(QStringLiteral("⇄  Transfert"), QStringLiteral("transfert"), QColor(0x6A, 0x1B, 0x9A)),
            &QPushButton::clicked, this,
            [this] { lancerTache(_formulaireTransfert(), QStringLiteral("Trésorerie: transfert")); });
  }
  connect(bouton(QStringLiteral("📄  Rapport"), QStringLiteral("rapport"), QColor(0x45, 0x5A, 0x64)),
          &QPushButton::clicked, this,
          [this] { lancerTache(_ouvrirRapport(), QStringLiteral("Trésorerie: rapport")); });
  ligne->addStretch(1);
  return zone;
}

QWidget* TresorerieComptesPage::carteCompte(const Row& compte) {
  const QString iu = enTexte::champ(compte, "iu");
  auto* carte = et::carte(_corps, QStringLiteral("compte_") + iu);
  auto* ligne = disposition::ligne(carte, {14, 12, 8, 12}, 12);
  ligne->addWidget(new et::PastilleGenre(enTexte::champ(compte, "genre"), carte), 0, Qt::AlignTop);
  auto* col = disposition::colonne(4);
  auto* nom = libelle::enveloppe(enTexte::champ(compte, "nom"), carte);
  police::gras(nom);
  nom->setObjectName(QStringLiteral("nomCompte"));
  col->addWidget(nom);
  QStringList details;
  for (const QString& d : {enTexte::champ(compte, "genre"), enTexte::champ(compte, "institution")})
    if (!d.isEmpty()) details << d;
  if (!enTexte::champ(compte, "numero_compte").isEmpty())
    details << QStringLiteral("N° ") + enTexte::champ(compte, "numero_compte");
  if (!details.isEmpty()) {
    auto* detail = libelle::enveloppe(details.join(QStringLiteral(" • ")), carte, "petit");
    detail->setObjectName(QStringLiteral("detailCompte"));
    col->addWidget(detail);
  }
  auto* soldes = disposition::ligne(6);
  bool aucun = true;
  const QMap<QString, double> s = _soldes.value(iu);
  for (auto it = s.cbegin(); it != s.cend(); ++it) {
    if (montants::centimes(it.value()) == 0) continue;
    aucun = false;
    auto* b = new et::BadgeMontant(montants::formatMontantDocument(it.value(), it.key()), it.value() < 0,
                                   false, carte);
    b->setObjectName(QStringLiteral("solde_") + it.key());
    soldes->addWidget(b);
  }
  if (aucun) {
    auto* nul = libelle::enveloppe(QStringLiteral("Solde nul"), carte, "discret");
    nul->setObjectName(QStringLiteral("soldeNul"));
    soldes->addWidget(nul);
  }
  soldes->addStretch(1);
  col->addLayout(soldes);
  ligne->addLayout(col, 1);
  QToolButton* menu = et::boutonIcone(QStringLiteral("⋮"), QStringLiteral("Actions du compte"),
                                      QStringLiteral("menuCompte"), carte);
  ligne->addWidget(menu, 0, Qt::AlignTop);
  menu->setPopupMode(QToolButton::InstantPopup);
  menu->setMenu(new QMenu(menu));
  remplirMenuCompte(compte, menu->menu());
  return carte;
}

void TresorerieComptesPage::remplirMenuCompte(const Row& compte, QMenu* menu) {
  const QString iu = enTexte::champ(compte, "iu");
  menu->setObjectName(QStringLiteral("menuCompte"));
  menu->addAction(QStringLiteral("Ses mouvements"), this, [this, iu] {
    lancerTache(_ouvrirHistorique(iu), QStringLiteral("Trésorerie: historique"));
  });
  menu->addAction(QStringLiteral("Son rapport PDF"), this,
                  [this, iu] { lancerTache(_ouvrirRapport(iu), QStringLiteral("Trésorerie: rapport")); });
  if (isAdmin()) {
    menu->setProperty("role", "suppression");
    menu->addAction(QStringLiteral("Modifier"), this, [this, compte] {
      lancerTache(_formulaireCompte(compte), QStringLiteral("Trésorerie: compte"));
    });
    menu->addAction(QStringLiteral("Retirer"), this, [this, compte] {
      lancerTache(_confirmerSuppression(compte), QStringLiteral("Trésorerie: retrait du compte"));
    });
  }
}

QWidget* TresorerieComptesPage::vide() {
  auto* boite = new QFrame(_corps);
  boite->setObjectName(QStringLiteral("videComptes"));
  boite->setAttribute(Qt::WA_StyledBackground);
  boite->setProperty("role", "etat");
  boite->setProperty("genre", "info");
  auto* col = disposition::colonne(boite, {16, 16, 16, 16});
  auto* t = libelle::enveloppe(
      isAdmin()
          ? QStringLiteral("Commencez par créer vos comptes : le coffre, le compte en banque, le flottant de "
                           "chaque opérateur. Vous pourrez ensuite indiquer, à chaque solde initial, de quel "
                           "compte l'argent provient.")
          : QStringLiteral("Aucun compte de trésorerie n'a encore été créé."),
      boite, "etat-texte");
  t->setObjectName(QStringLiteral("texteVide"));
  col->addWidget(t);
  return boite;
}

// ---- messages and shared pieces of the sheets ----

void TresorerieComptesPage::messageSucces(const QString& texte) {
  if (isVisible()) BarreMessage::montrer(this, texte, 4000, theme::kVertSucces);
}
void TresorerieComptesPage::messageAttention(const QString& texte) {
  if (isVisible()) BarreMessage::montrer(this, texte, 4000, theme::kOrangeAvertissement);
}
void TresorerieComptesPage::messageErreur(const QString& texte) {
  if (isVisible()) BarreMessage::montrer(this, texte, 4000, theme::kRougeErreur);
}

QDialog* TresorerieComptesPage::_attendre(const QString& texte) {
  auto* d = new QDialog(window(), Qt::Dialog | Qt::FramelessWindowHint);
  d->setObjectName(QStringLiteral("attenteTresorerie"));
  d->setModal(true);
  d->setAttribute(Qt::WA_StyledBackground);
  d->setProperty("role", "carte");
  auto* l = disposition::ligne(d, {24, 20, 24, 20}, 16);
  l->addWidget(new Anneau(28, d));
  l->addWidget(libelle::enveloppe(texte, d));
  // Escape does not close it: the caller does when the work ends.
  d->installEventFilter(new et::FiltreSansEchap(d));
  poserVoile(d);
  d->open();
  return d;
}

QWidget* TresorerieComptesPage::_dateSelecteur(QDialog* feuille, std::shared_ptr<QDate> date,
                                               const QString& label, std::function<void()> change) {
  auto* b = new QPushButton(feuille);
  b->setObjectName(QStringLiteral("date_") + label);
  b->setProperty("role", "secondaire");
  b->setMinimumHeight(44);
  const auto afficherDate = [b, date, label] {
    b->setText(QStringLiteral("📅  ") + label + QStringLiteral(" : ") + date->toString(formatsDate::kJour));
  };
  afficherDate();
  QPointer<QDialog> f(feuille);
  connect(b, &QPushButton::clicked, feuille, [f, b, date, label, afficherDate, change] {
    lancerTache(
        [](QPointer<QDialog> f, QPushButton* b, std::shared_ptr<QDate> date, QString label,
           std::function<void()> afficherDate, std::function<void()> change) -> QCoro::Task<> {
          const auto choisie = co_await dialogueDate::choisir(f, label, *date, QDate(2020, 1, 1),
                                                              horloge::maintenant().date());
          if (!f || !choisie) co_return;
          *date = *choisie;
          afficherDate();
          if (change) change();
          Q_UNUSED(b);
        }(f, b, date, label, afficherDate, change),
        QStringLiteral("Trésorerie: date"));
  });
  return b;
}

QCoro::Task<bool> TresorerieComptesPage::_feuille(ConstructeurChamps champs, QString succes,
                                                  ActionFeuille action, QString titre, bool rechargerApres) {
  QPointer<TresorerieComptesPage> self(this);
  QPointer<QDialog> feuille = et::feuille(this, QStringLiteral("feuilleTresorerie"), titre);
  auto* zone = feuille->findChild<QVBoxLayout*>(QStringLiteral("champsFeuille"));
  champs(zone, feuille);
  auto* enregistrer = bouton::regle(new BoutonOccupe(QStringLiteral("ENREGISTRER"), feuille), "primaire",
                                    QStringLiteral("enregistrer"), 46);
  feuille->layout()->addWidget(enregistrer);
  connect(enregistrer, &QPushButton::clicked, feuille, [this, feuille, enregistrer, action] {
    if (enregistrer->estOccupe()) return;
    enregistrer->setOccupe(true);
    lancerTache(lancerFeuille(feuille, action), QStringLiteral("Trésorerie: enregistrement"));
  });
  clavier::actionPrincipale(feuille, enregistrer);
  const int code = co_await dialogueDate::attendre(feuille);
  if (!self || code != QDialog::Accepted) co_return false;
  messageSucces(succes);
  if (rechargerApres) co_await _load();
  co_return true;
}

QCoro::Task<> TresorerieComptesPage::lancerFeuille(QPointer<QDialog> feuille, ActionFeuille action) {
  QPointer<TresorerieComptesPage> self(this);
  bool ok = false;
  QString erreur;
  try {
    ok = co_await action();
  } catch (const FondsInsuffisants& e) {
    erreur = QStringLiteral("Fonds insuffisants : disponible ") +
             montants::formatMontantDocument(e.disponible(), e.devise());
  } catch (const std::exception& e) {
    erreur = et::sansException(texteErreur(e));
  }
  if (!self || !feuille) co_return;
  if (ok) {
    feuille->accept();
    co_return;
  }
  if (auto* b = feuille->findChild<BoutonOccupe*>(QStringLiteral("enregistrer"))) b->setOccupe(false);
  if (!erreur.isEmpty()) messageErreur(erreur);
}

// ---- account form and removal ----

QCoro::Task<> TresorerieComptesPage::_formulaireCompte(std::optional<Row> compte) {
  auto f = std::make_shared<FormCompteTreso>();
  const Row c = compte.value_or(Row());
  f->iu = enTexte::champ(c, "iu");
  if (!enTexte::champ(c, "devises").trimmed().isEmpty()) f->devises = _devisesDuCompte(c);
  const QStringList devisesPage = _devises;
  const ConstructeurChamps champs = [f, c, devisesPage](QVBoxLayout* z, QDialog* feuille) {
    f->nom = et::champ(z, feuille, QStringLiteral("Nom du compte"), QStringLiteral("🪪"),
                       enTexte::champ(c, "nom"),
                       QStringLiteral("Coffre du siège, Compte Rawbank, Flottant Airtel..."));
    f->genre =
        et::liste(z, feuille, QStringLiteral("Nature du compte"), QStringLiteral("🏷"), kGenresTreso);
    const QString genre = enTexte::champ(c, "genre");
    f->genre->setCurrentText(kGenresTreso.contains(genre) ? genre
                             : genre.isEmpty()            ? QStringLiteral("Coffre")
                                                          : QStringLiteral("Autre"));
    f->code = et::champ(z, feuille, QStringLiteral("Code (laissez vide pour un code automatique)"),
                        QStringLiteral("#"), enTexte::champ(c, "code"));
    f->institution = et::champ(z, feuille, QStringLiteral("Banque / opérateur (facultatif)"),
                               QStringLiteral("🏦"), enTexte::champ(c, "institution"));
    f->numero = et::champ(z, feuille, QStringLiteral("Numéro de compte (facultatif)"), QStringLiteral("№"),
                          enTexte::champ(c, "numero_compte"));
    f->titulaire = et::champ(z, feuille, QStringLiteral("Titulaire (facultatif)"), QStringLiteral("👤"),
                             enTexte::champ(c, "titulaire"));
    f->telephone = et::champ(z, feuille, QStringLiteral("Téléphone (facultatif)"), QStringLiteral("☎"),
                             enTexte::champ(c, "telephone"));
    f->telephone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto* titre = libelle::enveloppe(QStringLiteral("Devises admises"), feuille);
    police::gras(titre);
    z->addWidget(titre);
    z->addWidget(libelle::enveloppe(QStringLiteral("Aucune case cochée : toutes les devises sont acceptées."),
                                    feuille, "petit"));
    auto* puces = new QHBoxLayout;
    for (const QString& d : devisesPage) {
      auto* p = bouton::simple(d, feuille, "puce", QStringLiteral("puce_") + d);
      p->setCheckable(true);
      p->setChecked(f->devises.contains(d));
      QObject::connect(p, &QPushButton::toggled, feuille, [f, d](bool oui) {
        if (oui && !f->devises.contains(d)) f->devises << d;
        if (!oui) f->devises.removeAll(d);
      });
      puces->addWidget(p);
    }
    puces->addStretch(1);
    z->addLayout(puces);
    f->note = new QPlainTextEdit(enTexte::champ(c, "note"), feuille);
    f->note->setObjectName(QStringLiteral("Note (facultatif)"));
    f->note->setPlaceholderText(QStringLiteral("Note (facultatif)"));
    f->note->setTabChangesFocus(true);
    f->note->setFixedHeight(64);
    z->addWidget(f->note);
    clavier::premierFocus(feuille, f->nom);
  };
  const bool nouveau = !compte.has_value();
  const ActionFeuille action = [this, f] { return _actionCompte(f); };
  const QString succes = nouveau ? QStringLiteral("Compte créé") : QStringLiteral("Compte modifié");
  const QString titre =
      nouveau ? QStringLiteral("Nouveau compte de trésorerie") : QStringLiteral("Modifier le compte");
  co_await _feuille(champs, succes, action, titre);
}

QCoro::Task<bool> TresorerieComptesPage::_actionCompte(std::shared_ptr<FormCompteTreso> f) {
  co_await TresorerieService::enregistrerCompte(
      f->iu, f->nom->text(), f->code->text(), f->genre->currentText(), f->institution->text(),
      f->numero->text(), f->devises.join(QLatin1Char(';')), f->titulaire->text(), f->telephone->text(),
      f->note->toPlainText());
  co_return true;
}

QCoro::Task<> TresorerieComptesPage::_confirmerSuppression(Row compte) {
  QPointer<TresorerieComptesPage> self(this);
  const bool oui = co_await et::confirmer(
      this, QStringLiteral("confirmerRetrait"), QStringLiteral("Retirer ce compte ?"),
      QStringLiteral("« ") + enTexte::champ(compte, "nom") +
          QStringLiteral(
              " » ne sera plus proposé dans les formulaires. Ses mouvements sont conservés : les rapports "
              "déjà édités restent justes."),
      QStringLiteral("Annuler"), QStringLiteral("Retirer"));
  if (!self || !oui) co_return;
  QString erreur;
  try {
    co_await TresorerieService::supprimerCompte(enTexte::champ(compte, "iu"));
  } catch (const std::exception& e) {
    erreur = et::sansException(texteErreur(e));
  }
  if (!self) co_return;
  if (!erreur.isEmpty()) {
    messageErreur(erreur);
    co_return;
  }
  messageSucces(QStringLiteral("Compte retiré"));
  co_await _load();
}

// ---- deposit, withdrawal and transfer ----

namespace {
// Refills a drop-down with the currencies, keeping the current one when it is still offered.
void remplirDevisesTreso(QComboBox* liste, const QStringList& devises, QString& courante) {
  const QSignalBlocker bloque(liste);
  liste->clear();
  liste->addItems(devises);
  if (!devises.contains(courante)) courante = devises.value(0);
  liste->setCurrentText(courante);
}
}  // namespace

std::function<void()> TresorerieComptesPage::_champsMouvement(QVBoxLayout* z, QDialog* feuille,
                                                              std::shared_ptr<FormMouvementTreso> f,
                                                              QComboBox* devises) {
  z->insertWidget(z->count() - 1, _dateSelecteur(feuille, f->date, QStringLiteral("Date")));
  QLabel* aide = nullptr;
  f->montant = et::champMontant(z, feuille, &aide);
  f->motif = et::champ(z, feuille, QStringLiteral("Motif (facultatif)"), QStringLiteral("📝"), QString());
  const auto majAide = [this, f, aide] {
    aide->setText(QStringLiteral("Solde actuel : ") +
                  montants::formatMontantDocument(
                      _soldes.value(enTexte::champ(f->compte, "iu")).value(f->devise), f->devise));
    f->montant->setProperty("suffixe", f->devise);
    if (auto* s = f->montant->parentWidget()->findChild<QLabel*>(QStringLiteral("suffixeMontant")))
      s->setText(f->devise);
  };
  // The currency lists refill under a signal blocker, so only a choice of the user lands here.
  QObject::connect(devises, &QComboBox::currentTextChanged, feuille, [f, majAide](const QString& d) {
    f->devise = d;
    majAide();
  });
  return majAide;
}

QCoro::Task<> TresorerieComptesPage::_formulaireMouvement(bool apport) {
  if (_comptes.isEmpty()) {
    messageAttention(QStringLiteral("Créez d'abord un compte de trésorerie"));
    co_return;
  }
  auto f = std::make_shared<FormMouvementTreso>();
  f->apport = apport;
  f->compte = _comptes.first();
  f->devise = _devisesDuCompte(f->compte).value(0);
  f->date = std::make_shared<QDate>(horloge::maintenant().date());
  const ConstructeurChamps champs = [this, f](QVBoxLayout* z, QDialog* feuille) {
    QComboBox* comptes = et::selecteurCompte(z, feuille, QStringLiteral("Compte"), _comptes, f->compte);
    QComboBox* devises = et::liste(z, feuille, QStringLiteral("Devise"), QStringLiteral("💱"), {});
    remplirDevisesTreso(devises, _devisesDuCompte(f->compte), f->devise);
    const std::function<void()> majAide = _champsMouvement(z, feuille, f, devises);
    majAide();
    QObject::connect(comptes, &QComboBox::currentIndexChanged, feuille,
                     [this, f, comptes, devises, majAide](int i) {
                       if (i < 0 || i >= _comptes.size()) return;
                       f->compte = _comptes.at(i);
                       remplirDevisesTreso(devises, _devisesDuCompte(f->compte), f->devise);
                       majAide();
                     });
    clavier::premierFocus(feuille, f->montant);
  };
  const ActionFeuille action = [this, f] { return _actionMouvement(f); };
  const QString succes = apport ? QStringLiteral("Apport enregistré") : QStringLiteral("Retrait enregistré");
  const QString titre = apport ? QStringLiteral("Apport de fonds") : QStringLiteral("Retrait de fonds");
  co_await _feuille(champs, succes, action, titre);
}

QCoro::Task<bool> TresorerieComptesPage::_actionMouvement(std::shared_ptr<FormMouvementTreso> f) {
  const lecteurNombre::MontantSaisi montant = lireMontantTreso(f->montant->text());
  if (!montant) {
    messageAttention(lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), montant.refus));
    co_return false;
  }
  const QString iu = enTexte::champ(f->compte, "iu");
  const QString date = f->date->toString(formatsDate::kJourStocke);
  const QString motif = f->motif->text().trimmed();
  if (f->apport)
    co_await TresorerieService::apport(iu, date, f->devise, motif, *montant);
  else
    co_await TresorerieService::retrait(iu, _controleFonds, date, f->devise, motif, *montant);
  co_return true;
}

QCoro::Task<> TresorerieComptesPage::_formulaireTransfert() {
  if (_comptes.size() < 2) {
    messageAttention(QStringLiteral("Il faut au moins deux comptes pour faire un transfert"));
    co_return;
  }
  auto f = std::make_shared<FormMouvementTreso>();
  f->compte = _comptes.at(0);
  f->destination = _comptes.at(1);
  f->devise = _devisesCommunes(f->compte, f->destination).value(0);
  f->date = std::make_shared<QDate>(horloge::maintenant().date());
  const ConstructeurChamps champs = [this, f](QVBoxLayout* z, QDialog* feuille) {
    QComboBox* source = et::selecteurCompte(z, feuille, QStringLiteral("Du compte"), _comptes, f->compte);
    source->setObjectName(QStringLiteral("source"));
    auto autres = std::make_shared<Rows>();
    QComboBox* dest = et::selecteurCompte(z, feuille, QStringLiteral("Vers le compte"), {}, f->destination);
    dest->setObjectName(QStringLiteral("destination"));
    QComboBox* devises = et::liste(z, feuille, QStringLiteral("Devise"), QStringLiteral("💱"), {});
    const std::function<void()> majAide = _champsMouvement(z, feuille, f, devises);
    // The destination list is every account but the source.
    const auto majDestinations = [this, f, dest, autres] {
      const QSignalBlocker bloque(dest);
      dest->clear();
      autres->clear();
      for (const Row& c : _comptes)
        if (enTexte::champ(c, "iu") != enTexte::champ(f->compte, "iu")) {
          *autres << c;
          dest->addItem(enTexte::champ(c, "nom"), enTexte::champ(c, "iu"));
        }
      const int i = dest->findData(enTexte::champ(f->destination, "iu"));
      dest->setCurrentIndex(i < 0 ? 0 : i);
    };
    const auto majDevises = [this, f, devises, majAide] {
      remplirDevisesTreso(devises, _devisesCommunes(f->compte, f->destination), f->devise);
      majAide();
    };
    majDestinations();
    majDevises();
    QObject::connect(source, &QComboBox::currentIndexChanged, feuille,
                     [this, f, majDestinations, majDevises](int i) {
                       if (i < 0 || i >= _comptes.size()) return;
                       f->compte = _comptes.at(i);
                       if (enTexte::champ(f->destination, "iu") == enTexte::champ(f->compte, "iu"))
                         for (const Row& c : _comptes)
                           if (enTexte::champ(c, "iu") != enTexte::champ(f->compte, "iu")) {
                             f->destination = c;
                             break;
                           }
                       majDestinations();
                       majDevises();
                     });
    QObject::connect(dest, &QComboBox::currentIndexChanged, feuille, [f, autres, majDevises](int i) {
      if (i < 0 || i >= autres->size()) return;
      f->destination = autres->at(i);
      majDevises();
    });
    clavier::premierFocus(feuille, f->montant);
  };
  const ActionFeuille action = [this, f] { return _actionTransfert(f); };
  co_await _feuille(champs, QStringLiteral("Transfert enregistré"), action,
                    QStringLiteral("Transfert entre comptes"));
}

QCoro::Task<bool> TresorerieComptesPage::_actionTransfert(std::shared_ptr<FormMouvementTreso> f) {
  const lecteurNombre::MontantSaisi montant = lireMontantTreso(f->montant->text());
  if (!montant) {
    messageAttention(lecteurNombre::refusAvecRaison(QStringLiteral("Montant invalide"), montant.refus));
    co_return false;
  }
  co_await TresorerieService::transfert(enTexte::champ(f->destination, "iu"), enTexte::champ(f->compte, "iu"),
                                        _controleFonds, f->date->toString(formatsDate::kJourStocke),
                                        f->devise, f->motif->text().trimmed(), *montant);
  co_return true;
}
