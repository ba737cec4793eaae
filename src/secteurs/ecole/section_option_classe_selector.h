#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "core/types.h"
#include "secteurs/ecole/ecole_data_service.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The school's three cascading lists: a section, one of its options, one of the option's classes,
// chosen by their codes. Loads the structure through its own school data service when first shown;
// reports every choice the user makes (never the preselection) by selectionChangee, an absent level
// as a null text. A failed load shows one error row with a retry button in place of the lists.
class SectionOptionClasseSelector : public QWidget {
  Q_OBJECT
 public:
  explicit SectionOptionClasseSelector(bool dense = false, const QString& section = {},
                                       const QString& option = {}, const QString& classe = {},
                                       QWidget* parent = nullptr);

  QString section() const { return _section; }
  QString option() const { return _option; }
  QString classe() const { return _classe; }
  bool enChargement() const { return _chargement; }
  QString erreur() const { return _erreur; }

  // Also the error row's retry.
  QCoro::Task<> _load();

 Q_SIGNALS:
  void selectionChangee(const QString& section, const QString& option, const QString& classe);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QComboBox* liste(const QString& titre, const QString& nom, QVBoxLayout* colonne);
  void afficher();
  static void remplir(QComboBox* c, const Rows& lignes, const QString& valeur, bool active);
  void preselectionner();
  void choisirSection(int index);
  void choisirOption(int index);
  void choisirClasse(int index);

  EcoleDataService _ecole;
  bool _dense;
  QString _initSection, _initOption, _initClasse;
  Rows _sections, _options, _classes;
  QString _section, _option, _classe;  // null: none chosen
  bool _chargement = false;
  bool _charge = false;
  QString _erreur;  // null when the last load succeeded

  QWidget* _listes;
  QWidget* _ligneErreur;
  QLabel* _texteErreur;
  QProgressBar* _barre;
  QComboBox* _comboSection;
  QComboBox* _comboOption;
  QComboBox* _comboClasse;
};
