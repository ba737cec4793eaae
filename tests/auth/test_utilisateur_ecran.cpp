#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "auth/gestion_utilisateurs_screen.h"
#include "auth/permissions_utilisateur.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_utilisateurs_mobile.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"
#include "ui/barre_message.h"
#include "ui/theme.h"

namespace testUtilisateurEcran {

namespace {

void capturer(QWidget* w, const QString& nom) {
  const QString dossier = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossier.isEmpty() || !w) return;
  QDir().mkpath(dossier);
  epuiserEvenements();
  w->grab().save(QDir(dossier).filePath(QStringLiteral("utilisateurs_") + nom + QStringLiteral(".png")));
}

template <typename T>
T* dialogue(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == nom && w->isVisible()) return qobject_cast<T*>(w);
  return nullptr;
}

class UtilisateurEcran : public TestServeurEssai {
 protected:
  void SetUp() override {
    TestServeurEssai::SetUp();
    if (HasFatalFailure()) return;
    ouvrirBasePrete();
    PreferencesStore& p = PreferencesStore::instance();
    p.setString(QStringLiteral("idm"), QStringLiteral("7"));
    p.setString(QStringLiteral("idsuc"), QStringLiteral("3"));
    p.setString(QStringLiteral("secteur"), QStringLiteral("BOUTIQUE"));
    auto ajouter = [](const char* nom, const char* email, const char* role, const char* tel,
                      const char* date) {
      DatabaseService::instance().insert(QStringLiteral("login"),
                                         {{QStringLiteral("nom"), QString::fromUtf8(nom)},
                                          {QStringLiteral("email"), QString::fromUtf8(email)},
                                          {QStringLiteral("role"), QString::fromUtf8(role)},
                                          {QStringLiteral("idm"), QStringLiteral("7")},
                                          {QStringLiteral("civilite"), QStringLiteral("Mr.")},
                                          {QStringLiteral("tel_agent"), QString::fromUtf8(tel)},
                                          {QStringLiteral("nomsuccursale"), QStringLiteral("Gombe")}});
      Q_UNUSED(date);
    };
    ajouter("Patrick Ilunga", "patron@exemple.cd", "Admin", "243812345678", "");
    ajouter("Amani Kasongo", "amani@exemple.cd", "User", "", "");
    ajouter("Bénédicte Mbuyi", "stock@exemple.cd", "Appro", "243990001111", "");
  }
  void TearDown() override {
    _fenetre.reset();
    theme::appliquer(false);
    TestServeurEssai::TearDown();
  }

  GestionUtilisateursScreen* ouvrir(const QString& role, bool sombre = false) {
    PreferencesStore::instance().setString(QStringLiteral("role"), role);
    theme::appliquer(sombre);
    _fenetre = std::make_unique<QWidget>();
    _fenetre->resize(1100, 720);
    auto* l = new QVBoxLayout(_fenetre.get());
    l->setContentsMargins(0, 0, 0, 0);
    auto* ecran = new GestionUtilisateursScreen(_fenetre.get());
    l->addWidget(ecran);
    _fenetre->show();
    EXPECT_TRUE(attendreQue([&] { return !ecran->enChargement(); }));
    epuiserEvenements();
    return ecran;
  }
  QList<QToolButton*> menusCartes(QWidget* ecran) const {
    QList<QToolButton*> m;
    for (auto* b : ecran->findChildren<QToolButton*>(QStringLiteral("menuCarte")))
      if (!b->parent()->property("username").isNull()) m << b;
    return m;
  }

  std::unique_ptr<QWidget> _fenetre;
};

TEST_F(UtilisateurEcran, AdminVoitToutEtCherche) {
  for (bool sombre : {false, true}) {
    GestionUtilisateursScreen* e = ouvrir(QStringLiteral("Admin"), sombre);
    EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("compteUtilisateurs"))->text(),
              QStringLiteral("3 utilisateurs"));
    EXPECT_NE(e->findChild<QToolButton*>(QStringLiteral("menuUtilisateurs")), nullptr);
    EXPECT_NE(e->findChild<QPushButton*>(QStringLiteral("boutonAjouter")), nullptr);
    EXPECT_EQ(menusCartes(e).size(), 3);
    capturer(_fenetre.get(), sombre ? QStringLiteral("liste_sombre") : QStringLiteral("liste_clair"));
  }
  GestionUtilisateursScreen* e = _fenetre->findChild<GestionUtilisateursScreen*>();
  // The Admin's card offers no deletion.
  for (QToolButton* b : menusCartes(e)) {
    QStringList actions;
    for (QAction* a : b->menu()->actions()) actions << a->text();
    const bool admin = b->parent()->property("username").toString() == QStringLiteral("patron@exemple.cd");
    EXPECT_EQ(actions.contains(QStringLiteral("Supprimer")), !admin);
  }
  auto* recherche = e->findChild<QLineEdit*>(QStringLiteral("rechercheUtilisateurs"));
  recherche->setText(QStringLiteral("  ADM "));
  ASSERT_EQ(e->utilisateursFiltres().size(), 1);
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("compteUtilisateurs"))->text(),
            QStringLiteral("1 utilisateur"));
  recherche->setText(QStringLiteral("personne"));
  EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("compteUtilisateurs"))->text(),
            QStringLiteral("0 utilisateur"));
}

TEST_F(UtilisateurEcran, NonAdminNeVoitQueLaListe) {
  GestionUtilisateursScreen* e = ouvrir(QStringLiteral("User"));
  EXPECT_EQ(e->utilisateursFiltres().size(), 3);
  EXPECT_EQ(e->findChild<QToolButton*>(QStringLiteral("menuUtilisateurs")), nullptr);
  EXPECT_EQ(e->findChild<QPushButton*>(QStringLiteral("boutonAjouter")), nullptr);
  EXPECT_TRUE(menusCartes(e).isEmpty());
  EXPECT_FALSE(e->findChildren<QToolButton*>(QStringLiteral("boutonLocaliser")).isEmpty());
  e->showAddModal();
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Seul un Admin peut ajouter des utilisateurs"));
  EXPECT_EQ(dialogue<QDialog>(QStringLiteral("formulaireUtilisateur")), nullptr);
}

TEST_F(UtilisateurEcran, AjoutParLeFormulaire) {
  GestionUtilisateursScreen* e = ouvrir(QStringLiteral("Admin"));
  e->showAddModal();
  auto* f = dialogue<QDialog>(QStringLiteral("formulaireUtilisateur"));
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->findChildren<QCheckBox*>().isEmpty());  // a new user gets the column defaults
  capturer(f, QStringLiteral("ajout_clair"));
  auto* enregistrer = f->findChild<QPushButton*>(QStringLiteral("boutonEnregistrer"));
  QTest::mouseClick(enregistrer, Qt::LeftButton);
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Nom et email sont obligatoires"));
  f->findChild<QLineEdit*>(QStringLiteral("champNom"))->setText(QStringLiteral("Grace Lukusa"));
  f->findChild<QLineEdit*>(QStringLiteral("champUsername"))->setText(QStringLiteral("grace@exemple.cd"));
  QTest::mouseClick(enregistrer, Qt::LeftButton);
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Mot de passe obligatoire"));
  f->findChild<QLineEdit*>(QStringLiteral("champMotDePasse"))->setText(QStringLiteral("abc"));
  QTest::mouseClick(enregistrer, Qt::LeftButton);
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Le mot de passe doit contenir au moins 6 caractères"));
  EXPECT_EQ(e->utilisateursFiltres().size(), 3);
  f->findChild<QLineEdit*>(QStringLiteral("champMotDePasse"))->setText(QStringLiteral("abc123"));
  auto* sms = f->findChild<QLineEdit*>(QStringLiteral("champSmsSender"));
  QTest::keyClicks(sms, QStringLiteral("AB CDEFGHIJKLMN"));
  EXPECT_EQ(sms->text(), QStringLiteral("ABCDEFGHIJK"));  // no space, 11 at most
  QTest::mouseClick(enregistrer, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return e->utilisateursFiltres().size() == 4; }));
  EXPECT_EQ(dialogue<QDialog>(QStringLiteral("formulaireUtilisateur")), nullptr);
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Utilisateur ajouté avec succès"));
}

TEST_F(UtilisateurEcran, ModificationEtSuppression) {
  GestionUtilisateursScreen* e = ouvrir(QStringLiteral("Admin"), true);
  const Row admin = e->utilisateursFiltres().at(2);  // ordered by name
  ASSERT_EQ(admin.value(QStringLiteral("role")), QStringLiteral("Admin"));
  e->showEditModal(admin);
  auto* f = dialogue<QDialog>(QStringLiteral("formulaireUtilisateur"));
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->findChild<QLineEdit*>(QStringLiteral("champUsername"))->isReadOnly());
  EXPECT_EQ(f->findChildren<QCheckBox*>().size(), 20);
  EXPECT_TRUE(f->findChild<QCheckBox*>(QStringLiteral("switch_faire_vente"))->isChecked());
  EXPECT_FALSE(f->findChild<QCheckBox*>(QStringLiteral("switch_modifier_vente"))->isChecked());
  capturer(f, QStringLiteral("modification_sombre"));
  f->reject();
  epuiserEvenements();

  const Row amani = e->utilisateursFiltres().at(0);
  e->deleteUser(admin);
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Impossible de supprimer un administrateur"));
  e->deleteUser(amani);
  auto* confirmation = dialogue<QDialog>(QStringLiteral("confirmationSuppression"));
  if (!confirmation) confirmation = e->findChild<QDialog*>(QStringLiteral("confirmationSuppression"));
  ASSERT_NE(confirmation, nullptr);
  EXPECT_EQ(confirmation->findChild<QLabel*>(QStringLiteral("texteConfirmation"))->text(),
            QStringLiteral("Supprimer Amani Kasongo ?"));
  capturer(confirmation, QStringLiteral("suppression_sombre"));
  confirmation->findChild<QPushButton*>(QStringLiteral("boutonConfirmerSuppression"))->click();
  ASSERT_TRUE(attendreQue([&] { return e->utilisateursFiltres().size() == 2; }));
  EXPECT_EQ(BarreMessage::dernier(), QStringLiteral("Utilisateur supprimé avec succès"));
}

}  // namespace

namespace {
// Saves the form of that user as it opens (or after `choisir`), and gives the branch the save sent
// or wrote.
class UtilisateurSuccursale : public UtilisateurEcran {
 protected:
  QComboBox* ouvrirFiche(const QString& username) {
    GestionUtilisateursScreen* e = _fenetre->findChild<GestionUtilisateursScreen*>();
    for (const Row& u : e->utilisateursFiltres())
      if (u.value(QStringLiteral("username")).toString() == username) e->showEditModal(u);
    _fiche = dialogue<QDialog>(QStringLiteral("formulaireUtilisateur"));
    EXPECT_NE(_fiche, nullptr);
    return _fiche ? _fiche->findChild<QComboBox*>(QStringLiteral("choixSuccursale")) : nullptr;
  }
  QString enregistrerEnLigne() {
    const int avant = serveurEssai().requetesRecues(kCheminUtilisateurs).size();
    QTest::mouseClick(_fiche->findChild<QPushButton*>(QStringLiteral("boutonEnregistrer")), Qt::LeftButton);
    EXPECT_TRUE(attendreQue([&] {
      return dialogue<QDialog>(QStringLiteral("formulaireUtilisateur")) == nullptr;
    })) << BarreMessage::dernier().toStdString();
    for (const RequeteHttp& r : serveurEssai().requetesRecues(kCheminUtilisateurs).mid(avant))
      if (r.champ(QStringLiteral("action")) == QStringLiteral("update"))
        return r.champ(QStringLiteral("id_suc"));
    return QStringLiteral("<aucune>");
  }
  static inline const QString kCheminUtilisateurs = QStringLiteral("/meruva/mob/api_utilisateurs_mobile.php");
  QDialog* _fiche = nullptr;
};

TEST_F(UtilisateurSuccursale, UnUtilisateurGardeSaSuccursaleSaufSiOnEnChoisitUneAutre) {
  // Local mode: the row names its branch `idsuc`; the signed-in branch is 3.
  DatabaseService::instance().execute(QStringLiteral("UPDATE login SET idsuc = '5' WHERE email = ?"),
                                      {QStringLiteral("amani@exemple.cd")});
  ouvrir(QStringLiteral("Admin"));
  EXPECT_EQ(ouvrirFiche(QStringLiteral("amani@exemple.cd")), nullptr);
  QTest::mouseClick(_fiche->findChild<QPushButton*>(QStringLiteral("boutonEnregistrer")), Qt::LeftButton);
  ASSERT_TRUE(attendreQue(
      [&] { return BarreMessage::dernier() == QStringLiteral("Utilisateur modifié avec succès"); }));
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT idsuc FROM login WHERE email = ?"),
                          {QStringLiteral("amani@exemple.cd")})
                .first()
                .value(QStringLiteral("idsuc"))
                .toString(),
            QStringLiteral("5"));

  // Online, the branch list could not be loaded (the stand-in has none to give).
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  utilisateurs_mobile_essai::ajouter(serveurEssai(), QStringLiteral("7"),
                                     {{QStringLiteral("username"), QStringLiteral("kin@exemple.cd")},
                                      {QStringLiteral("nom"), QStringLiteral("Kinsiona")},
                                      {QStringLiteral("password"), QStringLiteral("Kin+1")},
                                      {QStringLiteral("role"), QStringLiteral("User")},
                                      {QStringLiteral("id_suc"), QStringLiteral("5")},
                                      {QStringLiteral("nom_succursale"), QStringLiteral("Limete")}});
  ouvrir(QStringLiteral("Admin"));
  EXPECT_EQ(ouvrirFiche(QStringLiteral("kin@exemple.cd")), nullptr);
  EXPECT_EQ(enregistrerEnLigne(), QStringLiteral("5"));

  // A list without his branch shows it as an entry of its own, chosen.
  serveurEssai().endpoint(QStringLiteral("/meruva/mob/api_liste_succursale.php"), [](const RequeteHttp&) {
    return ReponseHttp::json(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("success")},
        {QStringLiteral("data"),
         QJsonArray{QJsonObject{{QStringLiteral("id_suc"), QStringLiteral("3")},
                                {QStringLiteral("nom_succursal"), QStringLiteral("Gombe")}},
                    QJsonObject{{QStringLiteral("id_suc"), QStringLiteral("4")},
                                {QStringLiteral("nom_succursal"), QStringLiteral("Ngaliema")}}}}});
  });
  ouvrir(QStringLiteral("Admin"));
  QComboBox* choix = ouvrirFiche(QStringLiteral("kin@exemple.cd"));
  ASSERT_NE(choix, nullptr);
  EXPECT_EQ(choix->count(), 3);
  EXPECT_EQ(choix->currentText(), QStringLiteral("Limete"));
  capturer(_fiche, QStringLiteral("succursale_propre_clair"));
  EXPECT_EQ(enregistrerEnLigne(), QStringLiteral("5"));
  // Picking another one moves him.
  choix = ouvrirFiche(QStringLiteral("kin@exemple.cd"));
  choix->setCurrentIndex(choix->findData(QStringLiteral("4")));
  EXPECT_EQ(enregistrerEnLigne(), QStringLiteral("4"));
  EXPECT_EQ(utilisateurs_mobile_essai::utilisateur(serveurEssai(), QStringLiteral("7"),
                                                   QStringLiteral("kin@exemple.cd"))
                ->value(QStringLiteral("id_suc"))
                .toString(),
            QStringLiteral("4"));
}
}  // namespace

}  // namespace testUtilisateurEcran
