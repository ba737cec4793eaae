/*
 * A widget whose state is the rows read from a workbook, a page number and the progress of an
 * import, with small getters to read it from outside. The two coroutines work on the same members
 * as the plain methods, so after a wait they find whatever was changed meanwhile.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/ecole/apprenants_excel_service.h"

class QDialog;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class SectionOptionClasseSelector;

// Enrols a group of pupils from a workbook: the class they all get, the template, the file's
// preview 20 rows a page, then the import and its result.
class ImportApprenantsScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kParPage = 20;
  // The platform's file dialogs; tests put their own answers here.
  using ChoisirFichier = std::function<QString(QWidget*)>;
  using ChoisirEnregistrement = std::function<QString(QWidget*, const QString& nomPropose)>;
  // Static, so the choice it sets is not tied to one screen.
  static void setChoixFichier(ChoisirFichier f);
  static void setChoixEnregistrement(ChoisirEnregistrement f);

  explicit ImportApprenantsScreen(QWidget* parent = nullptr);

  const Rows& lignes() const { return _rows; }
  int page() const { return _page; }
  bool importEnCours() const { return _importing; }
  int traites() const { return _traites; }
  int total() const { return _total; }
  SectionOptionClasseSelector* selecteur() const { return _selecteur; }
  // A reference to the screen's own service: it must not be kept longer than the widget.
  ApprenantsExcelService& service() { return _service; }

  void _telechargerModele();
  QCoro::Task<> _choisirFichier();
  QCoro::Task<> _importer();
  QDialog* _showResultDialog(const ApprenantsExcelService::Resultat& r, bool avecEnLigne, int total,
                             std::optional<QString> erreur);
  void allerPage(int page);

 private:
  // Takes a QPointer instead of being a plain member call: the pointer turns null when the widget
  // is destroyed, so progress reported after that can be recognised.
  static void progresser(QPointer<ImportApprenantsScreen> self, int traites);
  void afficher();
  void dire(const QString& message, const QColor& couleur);

  ApprenantsExcelService _service;
  QString _section, _option, _classe;
  Rows _rows;
  QString _fichier;
  int _page = 0;
  bool _importing = false;
  int _traites = 0;
  int _total = 0;

  // These pointers start out null and may be used only once the widgets have been built.
  SectionOptionClasseSelector* _selecteur = nullptr;
  QPushButton* _choisir = nullptr;
  QLabel* _ligneFichier = nullptr;
  QProgressBar* _barre = nullptr;
  QLabel* _texteProgression = nullptr;
  QLabel* _vide = nullptr;
  QListWidget* _apercu = nullptr;
  QWidget* _pager = nullptr;
  QPushButton* _precedent = nullptr;
  QPushButton* _suivant = nullptr;
  QLabel* _textePage = nullptr;
  QPushButton* _importerBouton = nullptr;
};
