#include "clients/gestion_fournisseurs.h"

#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/feuilles_clients.h"
#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "documents/selecteur_image.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/bouton_ajouter.h"
#include "ui/bouton_occupe.h"
#include "ui/cadre_registre.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"

namespace fc = feuillesClients;

GestionFournisseurs::GestionFournisseurs(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("GestionFournisseurs"));
  auto* racine = disposition::colonne(this, {}, 0);

  QMenu* m = nullptr;
  racine->addWidget(cadreRegistre::barre(this, QStringLiteral("Rechercher Fournisseur..."), &_recherche, &m));
  m->addAction(QStringLiteral("Importer les Fournisseurs"), this, [this] {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 1}});
  });
  m->addAction(QStringLiteral("Exporter les Fournisseurs"), this, [this] {
    Navigateur::de(this)->push(QStringLiteral("SyncStatsScreen"), {{QStringLiteral("initialTab"), 0}});
  });

  const cadreRegistre::Liste liste = cadreRegistre::liste(
      this,
      [](QWidget* porteur) {
        QLabel* vide = libelle::simple(QStringLiteral("Aucun fournisseur trouvé"), porteur, "discret");
        vide->setObjectName(QStringLiteral("aucunFournisseur"));
        vide->setContentsMargins(0, 120, 0, 0);
        return vide;
      },
      Qt::AlignHCenter);
  _pile = liste.pile;
  _liste = liste.cartes;
  _vide = liste.vide;
  _pile->setCurrentIndex(1);
  racine->addWidget(_pile, 1);

  _ajouter = creerBoutonAjouter(this, QStringLiteral("Ajouter un fournisseur"));
  _ajouter->setObjectName(QStringLiteral("ajouterFournisseur"));
  connect(_ajouter, &QPushButton::clicked, this, &GestionFournisseurs::_showAddClientModal);

  connect(_recherche, &QLineEdit::textChanged, this, &GestionFournisseurs::_filterClients);
  clavier::premierFocus(this, _recherche);
  clavier::actionPrincipale(this, _ajouter);
  clavier::retour(this);
  montrer();
  lancerTache(initialiserEcran(), QStringLiteral("Fournisseurs"));
  suiviReception::suivre(this, {QStringLiteral("fournisseurs")}, [this] { return _fetchClients(); });
}

GestionFournisseurs::~GestionFournisseurs() = default;

void GestionFournisseurs::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  cadreRegistre::placerAjouter(_ajouter, this);
}

QCoro::Task<> GestionFournisseurs::initialiserEcran() {
  QPointer<GestionFournisseurs> self(this);
  const auto& p = PreferencesStore::instance();
  const QString mode = p.texte(QStringLiteral("internet_only"), QStringLiteral("non"));
  qInfo().noquote() << QStringLiteral("🌐 GestionFournisseurs - internet_only = ") + mode;
  _service.contexte = {mode == QLatin1String("oui"), p.texte(QStringLiteral("idm")),
                       p.texte(QStringLiteral("idsuc"))};
  if (!_service.contexte.enLigne) {
    try {
      co_await DatabaseService::instance().database();
      if (!self) co_return;
    } catch (const std::exception& e) {
      qWarning().noquote() << QStringLiteral("❌ Erreur création table: ") + texteErreur(e);
    }
  }
  if (self) co_await _fetchClients();
}

QCoro::Task<> GestionFournisseurs::_fetchClients() {
  QPointer<GestionFournisseurs> self(this);
  if (_service.contexte.idm.isEmpty() || _service.contexte.idSuc.isEmpty()) {
    _chargement = false;
    Q_EMIT charge();
    co_return;
  }
  const int generation = ++_generation;
  _chargement = true;
  _pile->setCurrentIndex(0);
  try {
    Rows rows = co_await _service.charger();
    if (!self) co_return;
    // Loads may overlap: only the latest one sets the list.
    if (generation == _generation) {
      _tous = std::move(rows);
      _affiches = _tous;
    }
  } catch (const std::exception& e) {
    if (!self) co_return;
    qWarning().noquote() << QStringLiteral("❌ Erreur chargement fournisseurs: ") + texteErreur(e);
  }
  if (generation != _generation) co_return;
  _chargement = false;
  _pile->setCurrentIndex(1);
  montrer();
  Q_EMIT charge();
}

void GestionFournisseurs::_filterClients() {
  _affiches = FournisseursService::filtrer(_tous, _recherche->text());
  montrer();
}

void GestionFournisseurs::montrer() {
  cadreRegistre::vider(_liste);
  _vide->setVisible(_affiches.isEmpty());
  for (const Row& r : std::as_const(_affiches)) _liste->addWidget(carte(r));
}

QWidget* GestionFournisseurs::carte(const Row& r) {
  auto* c = carte::cadre(nullptr, QStringLiteral("carteFournisseur"));
  auto* l = disposition::ligne(c, {16, 12, 8, 12});
  auto* textes = disposition::colonne(2);
  const auto ou = [](const QString& v) { return v.isEmpty() ? QStringLiteral("inconnu") : v; };
  auto* nom = libelle::simple(ou(enTexte::champ(r, "nom")), c);
  nom->setObjectName(QStringLiteral("nomFournisseur"));
  police::gras(nom);
  textes->addWidget(nom);
  textes->addWidget(
      libelle::simple(QStringLiteral("Téléphone: ") + ou(enTexte::champ(r, "tel")), c, "discret"));
  textes->addWidget(
      libelle::simple(QStringLiteral("Email: ") + ou(enTexte::champ(r, "email")), c, "discret"));
  if (!enTexte::champ(r, "adresse").isEmpty())
    textes->addWidget(
        libelle::simple(QStringLiteral("Adresse: ") + enTexte::champ(r, "adresse"), c, "discret"));
  l->addLayout(textes, 1);
  auto* menu = bouton::outil(QStringLiteral("⋮"), QStringLiteral("Actions"), c, QStringLiteral("menuCarte"));
  menu->setAccessibleName(QStringLiteral("Actions sur ") + enTexte::champ(r, "nom"));
  menu->setPopupMode(QToolButton::InstantPopup);
  auto* m = new QMenu(menu);
  m->setProperty("role", "suppression");
  for (const QString& e :
       {QStringLiteral("Voir détail"), QStringLiteral("Appeler"), QStringLiteral("Envoyer message WhatsApp"),
        QStringLiteral("Modifier"), QStringLiteral("Supprimer")})
    m->addAction(e, this, [this, e, r] { _handlePopupMenu(e, r); });
  menu->setMenu(m);
  l->addWidget(menu, 0, Qt::AlignTop);
  return c;
}

void GestionFournisseurs::_handlePopupMenu(const QString& entree, const Row& r) {
  const QString tel = enTexte::champ(r, "tel");
  if (entree == QStringLiteral("Voir détail")) {
    const QString adresse = enTexte::champ(r, "adresse");
    lancerTache(
        fc::informer(this, QStringLiteral("detailsFournisseur"), QStringLiteral("Détails du fournisseur"),
                     QStringLiteral("Nom : ") + enTexte::champ(r, "nom") + QStringLiteral("\nTéléphone : ") +
                         tel + QStringLiteral("\nEmail : ") + enTexte::champ(r, "email") +
                         QStringLiteral("\nAdresse : ") +
                         (adresse.isEmpty() ? QStringLiteral("Non renseignée") : adresse),
                     QStringLiteral("Fermer")),
        QStringLiteral("Détails du fournisseur"));
  } else if (entree == QLatin1String("Appeler")) {
    if (!ouvreurLien::ouvrirExterne(ouvreurLien::lienAppel(tel)))
      Avis::info(QStringLiteral("Impossible d'ouvrir l'application de téléphonie."), 3000, window());
  } else if (entree == QLatin1String("Envoyer message WhatsApp")) {
    if (!ouvreurLien::ouvrirExterne(ouvreurLien::lienWhatsApp(tel)))
      Avis::info(QStringLiteral("Impossible d'ouvrir WhatsApp."), 3000, window());
  } else if (entree == QLatin1String("Modifier")) {
    _showEditClientModal(r);
  } else if (entree == QLatin1String("Supprimer")) {
    lancerTache(_deleteClient(r.value(QStringLiteral("id")), enTexte::champ(r, "nom")),
                QStringLiteral("Suppression du fournisseur"));
  }
}

QDialog* GestionFournisseurs::feuille(const QString& nom, const QString& titre, const QString& bouton,
                                      bool ajout) {
  if (_feuille) _feuille->close();
  QVBoxLayout* corps = nullptr;
  QDialog* d = fc::feuille(this, nom, &corps);
  QWidget* porteur = corps->parentWidget();
  corps->addWidget(libelle::simple(titre, porteur, "titre"));
  _nom = fc::champ(porteur, corps,
                   ajout ? QStringLiteral("Nom du Fournisseur *") : QStringLiteral("Nom du fournisseur *"),
                   QStringLiteral("nomFournisseur"));
  _tel = fc::champ(porteur, corps, QStringLiteral("Téléphone *"), QStringLiteral("telFournisseur"));
  if (ajout) _tel->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _email = fc::champ(porteur, corps, QStringLiteral("Email"), QStringLiteral("emailFournisseur"));
  if (ajout) _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  _adresse = fc::champ(porteur, corps, QStringLiteral("Adresse"), QStringLiteral("adresseFournisseur"));
  _bouton = bouton::regle(new BoutonOccupe(bouton, porteur), "primaire",
                          QStringLiteral("enregistrerFournisseur"), 44);
  _bouton->setEnabled(!_enregistrement);
  corps->addSpacing(6);
  corps->addWidget(_bouton);
  clavier::premierFocus(d, _nom);
  clavier::actionPrincipale(d, _bouton);
  _feuille = d;
  return d;
}

void GestionFournisseurs::_showAddClientModal() {
  QDialog* d = feuille(QStringLiteral("feuilleAjoutFournisseur"), QStringLiteral("Ajouter un fournisseur"),
                       QStringLiteral("Enregistrer"), true);
  connect(_bouton, &QPushButton::clicked, this,
          [this] { lancerTache(_addClient(), QStringLiteral("Ajout de fournisseur")); });
  fc::montrer(d, this);
}

void GestionFournisseurs::_showEditClientModal(const Row& r) {
  QDialog* d = feuille(QStringLiteral("feuilleModifierFournisseur"),
                       QStringLiteral("Modifier le fournisseur"), QStringLiteral("Modifier"), false);
  _nom->setText(enTexte::champ(r, "nom"));
  _tel->setText(enTexte::champ(r, "tel"));
  _email->setText(enTexte::champ(r, "email"));
  _adresse->setText(enTexte::champ(r, "adresse"));
  const QVariant id = r.value(QStringLiteral("id"));
  connect(_bouton, &QPushButton::clicked, this, [this, id] {
    if (!_nom) return;
    lancerTache(_updateClient(id, {_nom->text(), _tel->text(), _email->text(), _adresse->text()}),
                QStringLiteral("Modification de fournisseur"));
  });
  fc::montrer(d, this);
}

void GestionFournisseurs::setEnregistrement(bool oui) {
  _enregistrement = oui;
  if (_bouton) _bouton->setOccupe(oui);
}

QCoro::Task<> GestionFournisseurs::_addClient() {
  if (_enregistrement || !_nom) co_return;
  const FournisseursService::Saisie s{_nom->text(), _tel->text(), _email->text(), _adresse->text()};
  co_await _enregistrer(true, {}, s);
}

QCoro::Task<> GestionFournisseurs::_updateClient(QVariant id, FournisseursService::Saisie s) {
  co_await _enregistrer(false, id, s);
}

QCoro::Task<> GestionFournisseurs::_enregistrer(bool ajout, QVariant id, FournisseursService::Saisie s) {
  QPointer<GestionFournisseurs> self(this);
  if (_enregistrement) co_return;
  // Blanks alone are no name: they would be stored empty.
  if (s.nom.trimmed().isEmpty() || s.tel.trimmed().isEmpty()) {
    Avis::info(QStringLiteral("Le nom et le téléphone sont obligatoires."), 3000, window());
    co_return;
  }
  setEnregistrement(true);
  try {
    // Each write awaited in its own statement: GCC mishandles a task chosen by ?: under co_await.
    FournisseursService::Doublon d;
    if (ajout)
      d = co_await _service.ajouter(s);
    else
      d = co_await _service.modifier(id, s);
    if (!self) co_return;
    if (d != FournisseursService::Doublon::Aucun) {
      Avis::info(FournisseursService::message(d), 3000, window());
    } else {
      co_await _fetchClients();
      if (!self) co_return;
      if (_feuille) _feuille->close();
      Avis::succes(ajout ? QStringLiteral("Fournisseur ajouté avec succès.")
                         : QStringLiteral("Fournisseur mis à jour."),
                   3000, window());
    }
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
  }
  if (self) setEnregistrement(false);
}

QCoro::Task<> GestionFournisseurs::_deleteClient(QVariant id, QString nom) {
  QPointer<GestionFournisseurs> self(this);
  const bool oui = co_await fc::confirmer(this, QStringLiteral("confirmerSuppression"),
                                          QStringLiteral("Confirmer la suppression"),
                                          QStringLiteral("Supprimer \"") + nom + QStringLiteral("\" ?"),
                                          QStringLiteral("Annuler"), QStringLiteral("Supprimer"), "danger");
  if (!self || !oui || _enregistrement) co_return;
  setEnregistrement(true);
  try {
    co_await _service.supprimer(id);
    if (!self) co_return;
    co_await _fetchClients();
    if (!self) co_return;
    Avis::succes(QStringLiteral("Fournisseur supprimé."), 3000, window());
  } catch (const std::exception& e) {
    if (self) Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), 4000, window());
  }
  if (self) setEnregistrement(false);
}
