#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "guide/guide_contenu.h"
#include "ui/declarations_widgets.h"

class BoutonRegleFlottant;
class LecteurMedia;

// One lesson of the guide: its medium (video, sound, PDF or picture), chapters, steps and description,
// an offline copy on request with a copy in Downloads, the public link to share, and "C'est réglé ?"
// with related lessons and the support for a "no". Opened by name ("_LeconMeruva") with "lecon",
// "lecons", "chapitre", "recherche" and "nomCategorie".
class _LeconMeruva : public QWidget {
  Q_OBJECT
 public:
  _LeconMeruva(_Lecon lecon, QList<_Lecon> lecons, int chapitre, QString recherche, QString nomCategorie,
               QWidget* parent = nullptr);
  ~_LeconMeruva() override;

  const _Lecon& _l() const { return _lecon; }
  QString _type() const;
  QString _url() const;
  int _debut() const;
  QList<_Lecon> suggestions() const;

  std::optional<bool> regle() const { return _regle; }
  std::optional<QString> local() const { return _local; }
  std::optional<double> progression() const { return _progression; }
  bool pdfEnCours() const { return _pdfEnCours; }
  std::optional<QString> erreurVideo() const { return _erreurVideo; }
  LecteurMedia* video() const { return _video.get(); }
  LecteurMedia* audio() const { return _audio.get(); }
  QScrollArea* defilement() const { return _scroll; }
  BoutonRegleFlottant* boutonFlottant() const { return _flottant; }

  void _avis(bool regle);
  void _jouer(int secondes);
  QCoro::Task<> _ouvrirPdf();
  QCoro::Task<> _telecharger();
  void _preparerVideo();
  void partager();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void construire();
  void lireCopieLocale();
  void majActions();
  void majMedia();
  void majReponse();
  void majTailleVideo();
  void ouvrirSuggestion(const _Lecon& suggestion);
  QWidget* construireMedia();
  void chargerImage();
  void dialogueFin(const QString& nom, const QString& titre, const QString& texte);

  _Lecon _lecon;
  QList<_Lecon> _lecons;
  int _chapitre;
  QString _recherche;
  QString _nomCategorie;

  std::optional<bool> _regle;
  std::unique_ptr<LecteurMedia> _audio;
  std::unique_ptr<LecteurMedia> _video;
  std::optional<QString> _erreurVideo;
  bool _pdfEnCours = false;
  std::optional<QString> _local;
  std::optional<double> _progression;
  qint64 _positionAudio = -1;

  QScrollArea* _scroll = nullptr;
  QHBoxLayout* _actions = nullptr;
  QVBoxLayout* _colonne = nullptr;
  QFrame* _cadreVideo = nullptr;
  QWidget* _lecteur = nullptr;
  QPushButton* _boutonPdf = nullptr;
  QWidget* _image = nullptr;
  QWidget* _blocReponse = nullptr;
  BoutonRegleFlottant* _flottant = nullptr;
};
