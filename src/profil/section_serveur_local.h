#pragma once

#include <QWidget>

class QCheckBox;
struct ReglagesProfil;

// The section "Serveur local": whether this device serves its products and stock to the shop's
// other terminals, or depends on the one that does. The two roles exclude each other.
class SectionServeurLocal : public QWidget {
  Q_OBJECT
 public:
  SectionServeurLocal(ReglagesProfil& reglages, QWidget* parent = nullptr);

  void basculerServeur(bool on);
  void basculerClient(bool on);

 private:
  void afficher();

  ReglagesProfil& _r;
  QCheckBox* _serveur;
  QWidget* _blocServeur;
  QCheckBox* _client;
};

// The sections "Mise à jour", "Imprimantes" and "Outils": panels and entries of other parts of the
// application, for every role.
namespace sectionsOutils {
QWidget* miseAJour(QWidget* parent);
QWidget* imprimantes(QWidget* parent);
QWidget* outils(QWidget* parent);
}  // namespace sectionsOutils
