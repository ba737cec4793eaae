#include "secteurs/salon/services_salon_screen.h"

#include <QComboBox>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "clients/cadre_registre.h"
#include "clients/feuilles_clients.h"
#include "core/erreur.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/salon/cadre_salon.h"
#include "secteurs/salon/echange_salon.h"
#include "secteurs/salon/salon_donnees.h"
#include "ui/bouton_ajouter.h"
#include "ui/erreur_champ.h"

namespace {
const QString kTacheSS = QStringLiteral("Services du salon");

// A stored real as the edit field shows it: 25.0 for 25.
QString reelSS(const Row& l, const char* c) {
  const QVariant v = l.value(QString::fromLatin1(c));
  return v.isNull() ? QString() : montants::formatSimple(v.toDouble());
}

template <class F>
bool essayerSS(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    qInfo().noquote() << QStringLiteral("Erreur services: ") + texteErreur(e);
    return false;
  }
}

QComboBox* choixSS(QVBoxLayout* l, QWidget* parent, const QString& libelle, const char* nom,
                   const QStringList& valeurs, const QString& courant) {
  l->addWidget(cadreSalon::libelle(libelle, nullptr, parent));
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(nom));
  c->setAccessibleName(libelle);
  c->setFocusPolicy(Qt::StrongFocus);
  c->addItems(valeurs);
  c->setCurrentIndex(int(valeurs.indexOf(courant)));
  l->addWidget(c);
  return c;
}
}  // namespace

const QStringList& ServicesSalonScreen::devises() {
  static const QStringList d{QStringLiteral("USD"), QStringLiteral("FC"), QStringLiteral("EURO"),
                             QStringLiteral("FCFA")};
  return d;
}

ServicesSalonScreen::ServicesSalonScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ServicesSalonScreen"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  QMenu* menu = nullptr;
  racine->addWidget(cadreSalon::barre(this, QStringLiteral("Services"), &_succursale, &menu));
  menu->addAction(QStringLiteral("Importer les services"), this,
                  [this] { lancerTache(_importerServices(), kTacheSS); });
  menu->addAction(QStringLiteral("Exporter les services"), this,
                  [this] { lancerTache(_exporterServices(), kTacheSS); });
  auto* zone = new QWidget(this);
  auto* lz = new QVBoxLayout(zone);
  lz->setContentsMargins(16, 10, 16, 0);
  _recherche = cadreSalon::recherche(zone, QStringLiteral("Rechercher par nom ou catégorie..."));
  lz->addWidget(_recherche);
  racine->addWidget(zone);
  const cadreRegistre::Liste liste = cadreRegistre::liste(
      this,
      [](QWidget* porteur) {
        auto* vide = cadreSalon::libelle(QStringLiteral("Aucun service trouvé"), "discret", porteur);
        vide->setObjectName(QStringLiteral("aucunService"));
        return vide;
      },
      Qt::AlignHCenter);
  _pile = liste.pile;
  _cartes = liste.cartes;
  _vide = liste.vide;
  racine->addWidget(_pile, 1);
  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un service"));
  connect(_ajouter, &QPushButton::clicked, this, &ServicesSalonScreen::_showAddDialog);
  connect(_recherche, &QLineEdit::textChanged, this, &ServicesSalonScreen::_filterServices);

  _succursale->setText(preference::nomSuccursale());
  salonDonnees::verifierTableServices();
  salonDonnees::verifierCategories();
  essayerSS([this] { _categories = salonDonnees::categories(salonDonnees::contexte()); });
  if (!_categories.isEmpty()) _categorieChoisie = _categories.first();
  _loadServices();
  _recherche->setFocus();
}

void ServicesSalonScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
}

void ServicesSalonScreen::_loadServices() {
  if (!essayerSS([this] { _services = salonDonnees::servicesActifs(salonDonnees::contexte()); })) return;
  _affiches = _services;
  dessiner();
}

void ServicesSalonScreen::_filterServices() {
  _affiches = salonDonnees::filtrerServices(_services, _recherche->text());
  dessiner();
}

void ServicesSalonScreen::setOccupe(bool oui) {
  _occupe = oui;
  dessiner();
}

void ServicesSalonScreen::dessiner() {
  cadreRegistre::vider(_cartes);
  for (const Row& l : _affiches) {
    auto* c = new QPushButton;
    c->setObjectName(QStringLiteral("service") + salonDonnees::texte(l, "id"));
    c->setProperty("role", "carte");
    c->setMinimumHeight(64);
    auto* lc = new QVBoxLayout(c);
    lc->setContentsMargins(14, 8, 8, 8);
    auto* haut = new QHBoxLayout;
    auto* nom = cadreSalon::libelle(salonDonnees::texte(l, "nom_service"), nullptr, c);
    QFont f = nom->font();
    f.setBold(true);
    nom->setFont(f);
    haut->addWidget(nom, 1);
    auto* cat = cadreSalon::libelle(salonDonnees::texte(l, "categorie"), "puce", c);
    haut->addWidget(cat);
    auto* suppr = new QPushButton(QStringLiteral("🗑"), c);
    suppr->setObjectName(QStringLiteral("supprimer"));
    suppr->setProperty("role", "danger");
    suppr->setToolTip(QStringLiteral("Supprimer"));
    suppr->setFixedSize(36, 36);
    haut->addWidget(suppr);
    lc->addLayout(haut);
    const QString devise =
        salonDonnees::texte(l, "devise").isEmpty() ? QStringLiteral("USD") : salonDonnees::texte(l, "devise");
    auto* prix = cadreSalon::libelle(QStringLiteral("💲 ") + reelSS(l, "prix") + QLatin1Char(' ') + devise,
                                     "discret", c);
    prix->setObjectName(QStringLiteral("prix"));
    lc->addWidget(prix);
    connect(c, &QPushButton::clicked, this, [this, l] { _showEditDialog(l); });
    const qint64 id = l.value(QStringLiteral("id")).toLongLong();
    connect(suppr, &QPushButton::clicked, this, [this, id] { lancerTache(_showDeleteDialog(id), kTacheSS); });
    _cartes->addWidget(c);
  }
  _vide->setVisible(_affiches.isEmpty());
  _pile->setCurrentIndex(_occupe ? 0 : 1);
}

void ServicesSalonScreen::_updateComplementaryPercentage(QLineEdit* saisi, QLineEdit* autre,
                                                         const QString& texte) {
  const salonDonnees::Complement c = salonDonnees::complementPourcentage(texte, autre->text());
  // setText does not emit textEdited: a value written here does not run the other field's rule.
  if (c.autre) autre->setText(*c.autre);
  if (c.saisi) saisi->setText(*c.saisi);
}

void ServicesSalonScreen::dialogue(const Row* ligne) {
  QVBoxLayout* l = nullptr;
  QDialog* d = cadreSalon::dialogue(
      this, ligne ? QStringLiteral("dialogueModif") : QStringLiteral("dialogueAjout"),
      ligne ? QStringLiteral("Modifier le service") : QStringLiteral("Ajouter un service"), &l);
  const auto val = [ligne](const char* c) { return ligne ? salonDonnees::texte(*ligne, c) : QString(); };
  const auto reel = [ligne](const char* c) { return ligne ? reelSS(*ligne, c) : QString(); };
  QLineEdit* nom = cadreSalon::champ(l, d, QStringLiteral("Nom du service *"), "nom", val("nom_service"));
  if (ligne) {
    _categorieChoisie = val("categorie");
    const QString dev = val("devise");
    _deviseChoisie = dev.isEmpty() ? QStringLiteral("USD") : dev;
  } else {
    _categorieChoisie = _categories.value(0);
    _deviseChoisie = QStringLiteral("USD");
  }
  QComboBox* cat = choixSS(l, d, QStringLiteral("Catégorie *"), "categorie", _categories, _categorieChoisie);
  QLineEdit* prix = cadreSalon::champ(l, d, QStringLiteral("Prix *"), "prix", reel("prix"));
  QLineEdit* pc = cadreSalon::champ(l, d, QStringLiteral("% Coiffeur"), "pourcentageCoiffeur",
                                    reel("pourcentage_coiffeur"));
  QLineEdit* pp = cadreSalon::champ(l, d, QStringLiteral("% Propriétaire"), "pourcentageProprietaire",
                                    reel("pourcentage_proprietaire"));
  for (QLineEdit* e : {prix, pc, pp}) e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  QComboBox* dev = choixSS(l, d, QStringLiteral("Devise"), "devise", devises(), _deviseChoisie);
  connect(cat, &QComboBox::activated, this, [this, cat](int i) { _categorieChoisie = cat->itemText(i); });
  connect(dev, &QComboBox::activated, this, [this, dev](int i) { _deviseChoisie = dev->itemText(i); });
  connect(pc, &QLineEdit::textEdited, this,
          [this, pc, pp](const QString& t) { _updateComplementaryPercentage(pc, pp, t); });
  connect(pp, &QLineEdit::textEdited, this,
          [this, pc, pp](const QString& t) { _updateComplementaryPercentage(pp, pc, t); });
  QPushButton* ok = cadreSalon::boutons(d, l, ligne ? QStringLiteral("Modifier") : QStringLiteral("Ajouter"),
                                        ligne ? "modifier" : "ajouterService");
  const qint64 id = ligne ? ligne->value(QStringLiteral("id")).toLongLong() : 0;
  connect(ok, &QPushButton::clicked, this, [this, d, nom, prix, pc, pp, id, ajout = ligne == nullptr] {
    // A stored currency outside the four stays as it is unless one was picked.
    const QString devise = devises().contains(_deviseChoisie) ? _deviseChoisie : QString();
    const salonDonnees::FicheService f{
        nom->text(),  _categorieChoisie, ajout && devise.isEmpty() ? QStringLiteral("USD") : devise,
        prix->text(), pc->text(),        pp->text()};
    salonDonnees::IssueService issue{};
    if (!essayerSS([&] {
          issue = ajout ? salonDonnees::ajouterService(f) : salonDonnees::modifierService(id, f);
        })) {
      cadreSalon::message(this, QStringLiteral("Erreur lors de l'enregistrement du service"), true);
      return;
    }
    // A refusal keeps the dialog with what was typed and marks the field.
    using I = salonDonnees::IssueService;
    const auto refuser = [&](QLineEdit* champ, const QString& texte) {
      erreurChamp::montrer(champ, texte);
      champ->setFocus();
      cadreSalon::message(this, texte, true);
    };
    if (issue == I::NomVide) return refuser(nom, QStringLiteral("Le nom du service est obligatoire"));
    if (issue == I::PrixIllisible)
      return refuser(prix, QStringLiteral("Le prix n'est pas un nombre : « ") + prix->text().trimmed() +
                               QStringLiteral(" »"));
    if (issue == I::PrixInvalide) return refuser(prix, QStringLiteral("Le prix doit être supérieur à 0"));
    d->accept();
    _loadServices();
    cadreSalon::message(this, ajout ? QStringLiteral("Service ajouté avec succès")
                                    : QStringLiteral("Service modifié avec succès"));
  });
  d->open();
  nom->setFocus();
}

void ServicesSalonScreen::_showAddDialog() { dialogue(nullptr); }
void ServicesSalonScreen::_showEditDialog(const Row& ligne) { dialogue(&ligne); }

QCoro::Task<> ServicesSalonScreen::_showDeleteDialog(qint64 id) {
  QPointer<ServicesSalonScreen> self(this);
  const bool oui = co_await feuillesClients::confirmer(
      this, QStringLiteral("confirmationSuppression"), QStringLiteral("Confirmation"),
      QStringLiteral("Voulez-vous vraiment supprimer ce service ?"), QStringLiteral("Annuler"),
      QStringLiteral("Supprimer"), "danger");
  if (!oui || !self) co_return;
  if (!essayerSS([id] { salonDonnees::supprimerService(id); })) co_return;
  _loadServices();
  cadreSalon::message(this, QStringLiteral("Service supprimé avec succès"));
}

QCoro::Task<> ServicesSalonScreen::_exporterServices() {
  QPointer<ServicesSalonScreen> self(this);
  setOccupe(true);
  const echangeSalon::Issue r = co_await echangeSalon::_exporterServices();
  if (!self) co_return;
  setOccupe(false);
  cadreSalon::message(this, r.message, !r.succes);
}

QCoro::Task<> ServicesSalonScreen::_importerServices() {
  QPointer<ServicesSalonScreen> self(this);
  setOccupe(true);
  const echangeSalon::Issue r = co_await echangeSalon::_importerServices();
  if (!self) co_return;
  setOccupe(false);
  _loadServices();
  cadreSalon::message(this, r.message, !r.succes);
}
