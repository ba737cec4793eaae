#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "profil/reglages_profil.h"
#include "profil/section_cet_appareil.h"

class CarteEmail;
class EnTeteProfil;
class IdentiteProfil;
class QPushButton;
class QVBoxLayout;
class SectionProfil;
class SectionEntrepriseSecurite;
class PanneauChargementProfil;
class Anneau;

// The one screen where the signed-in user sees the firm's identity and changes the firm's and the
// device's settings: the header card, the e-mail card, the identity form and its saving, then the
// collapsible sections. Opened without arguments; its back arrow goes to the home screen.
class ProfileScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ProfileScreen(QWidget* parent = nullptr);
  ~ProfileScreen() override;

  // The image picker and the crop screen (tests script them).
  using ChoixImage = std::function<QString(QWidget*)>;
  using Recadrage = std::function<QCoro::Task<std::optional<QString>>(QWidget*, QString)>;
  static void setChoixImage(ChoixImage choix);
  static void setRecadrage(Recadrage recadrage);

  static constexpr int kDelaiSilencieuxMs = 900;

  bool enChargement() const { return _chargement; }
  bool enSauvegarde() const { return _sauvegarde; }
  bool logoOccupe() const { return _logoOccupe; }
  bool logoEnAttente() const { return _logoEnAttente; }
  QString role() const { return _role; }
  const ReglagesProfil& reglages() const { return _reglages; }
  IdentiteProfil* identite() const { return _identite; }
  EnTeteProfil* enTete() const { return _enTete; }
  SectionProfil* section(const QString& titre) const;
  QStringList titresSections() const;
  QString quantiteVente() const { return _quantiteVente; }
  QString mdpAdmin() const { return _mdpAdmin; }
  // A new admin password chosen in a section goes to the identity form's field.
  void poserMdpAdmin(const QString& mdp);
  // Reads the role and the settings again (after a run that stored one).
  void rechargerReglages();

 Q_SIGNALS:
  void charge();
  void rejeuTermine(bool envoye);
  void sauvegardeTerminee();
  void silencieuxLance();
  void logoTermine();
  void emailCharge();
  void reglagesRecharges();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* construireBarre();
  QWidget* construireCorps();
  void construireSections();
  QWidget* corpsSection(const QString& titre, QWidget* parent);
  void majEnTete();
  void toast(const QString& texte, const QString& genre = {}, int dureeMs = 4000);

  void initData();
  QCoro::Task<> chargerStatutEmail();
  void chargerIdentite();
  QCoro::Task<> saveProfileChanges();
  void autoEnregistrerProfil(const QString& cle, const QString& texte);
  void poserProfilSilencieux();
  QCoro::Task<> rejouerProfilEnAttente();

  QCoro::Task<> editLogo();
  QCoro::Task<> retryUploadLogo();
  QCoro::Task<> telechargerLogo();
  QCoro::Task<> supprimerLogo();
  QCoro::Task<bool> confirmer(QString nom, QString titre, QString texte, QString annuler, QString accepter);
  void setLogoOccupe(bool occupe);
  void setLogoLocal(const std::optional<QString>& fichier);

  QString _role;
  ReglagesProfil _reglages;
  QString _quantiteVente = QStringLiteral("one");
  bool _gererParZone = false;
  QString _secteurZone;
  PositionAppareil _position;
  std::optional<QString> _logo;
  bool _logoOccupe = false;
  bool _logoEnAttente = false;
  QString _meruva;
  QString _mdpAdmin;
  QMap<QString, QString> _changementsSilencieux;
  QTimer _minuterieSilencieuse;
  bool _chargement = true;
  bool _sauvegarde = false;

  EnTeteProfil* _enTete = nullptr;
  CarteEmail* _carteEmail = nullptr;
  QVBoxLayout* _placeZone = nullptr;
  IdentiteProfil* _identite = nullptr;
  QPushButton* _modifier = nullptr;
  QVBoxLayout* _placeSections = nullptr;
  QList<SectionProfil*> _sections;
  QPushButton* _reinitialiser = nullptr;
  QAction* _gestionUtilisateurs = nullptr;
  QWidget* _page = nullptr;
  PanneauChargementProfil* _panneau = nullptr;
  Anneau* _indicateurSauvegarde = nullptr;
  QPointer<SectionEntrepriseSecurite> _entrepriseSecurite;
};
