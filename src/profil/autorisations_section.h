#pragma once

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

#include "auth/position_service.h"

class QVBoxLayout;
class QToolButton;

// What the system offers about the device's location. Each reading may throw.
struct PlateformePosition {
  std::function<LecturePosition::Permission()> lirePermission;
  std::function<LecturePosition::Permission()> demanderPermission;
  std::function<bool()> serviceActif;
  std::function<void()> ouvrirReglagesApplication;
  std::function<void()> ouvrirReglagesPosition;
  // The location service of the sign-in; the system's settings pages.
  static PlateformePosition parDefaut();
};

enum class EtatAutorisation { accordee, aDemander, reglages, bloqueeAilleurs, sansObjet };

// The body of the section "Autorisations": for each permission that matters, whether it is
// granted, what it is for, what fails without it, and the button that fixes what can be fixed.
class AutorisationsSection : public QWidget {
  Q_OBJECT
 public:
  explicit AutorisationsSection(QWidget* parent = nullptr);
  static void setPlateforme(std::optional<PlateformePosition> p);  // tests; nothing: the default

  struct Ligne {
    QString titre;
    QString icone;
    QString usage;
    QString consequence;
    QString note;
    std::function<EtatAutorisation()> lire;
    std::function<EtatAutorisation(EtatAutorisation)> agir;
  };
  EtatAutorisation etat(const QString& titre) const {
    return _etats.value(titre, EtatAutorisation::aDemander);
  }
  bool verification() const { return _verification; }
  static QString texteBadge(EtatAutorisation e);
  static QString libelleBouton(EtatAutorisation e);

 Q_SIGNALS:
  void relu();
  void actionTerminee();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void relire();
  void agir(const Ligne& ligne);
  void redessiner();
  QWidget* carte(const Ligne& ligne);
  static EtatAutorisation lireLocalisation();
  QList<Ligne> _lignes;
  QHash<QString, EtatAutorisation> _etats;
  std::optional<QString> _enCours;
  bool _verification = true;
  bool _premiereFois = true;
  QToolButton* _verifier;
  QVBoxLayout* _cartes;
};
