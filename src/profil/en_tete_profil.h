#pragma once

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QHBoxLayout;
class DisqueLogo;

// The header card of the profile: the firm's logo in its disc, the firm's name, the chips (role,
// branch, working currency) and the logo links. Every logo control does nothing while busy.
class EnTeteProfil : public QWidget {
  Q_OBJECT
 public:
  explicit EnTeteProfil(QWidget* parent = nullptr);
  void setLogo(const std::optional<QString>& fichier);
  void setOccupe(bool occupe);
  void setEnAttente(bool enAttente);
  void setEntreprise(const QString& entreprise);
  void setPuces(const QString& role, const QString& succursale, const QString& devise);
  bool aLogo() const { return _logo.has_value(); }

 Q_SIGNALS:
  void modifierLogo();
  void supprimerLogo();
  void envoyerLogo();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void majLiens();
  DisqueLogo* _disque;
  QPushButton* _badge;
  QLabel* _nom;
  QHBoxLayout* _puces;
  QPushButton* _modifier;
  QLabel* _separateur;
  QPushButton* _supprimer;
  QPushButton* _envoyer;
  std::optional<QString> _logo;
  bool _occupe = false;
  bool _enAttente = false;
};

// The logo filling a white disc, or a storefront drawn in the brand colour without one.
class DisqueLogo : public QWidget {
 public:
  explicit DisqueLogo(QWidget* parent = nullptr);
  void setFichier(const std::optional<QString>& fichier);
  bool montreLogo() const { return !_image.isNull(); }
  QSize sizeHint() const override { return {78, 78}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage _image;
};
