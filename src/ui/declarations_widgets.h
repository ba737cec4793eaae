#pragma once

//! les classes de widgets de Qt qu'un en-tête d'écran ne nomme que par pointeur, déclarées une fois ; un
//! en-tête qui en listerait six ou plus l'inclut.

// The Qt widget classes that screens' headers name only by pointer, declared once: a header that
// would list six or more of them includes this instead.
class QAbstractButton;
class QAbstractItemView;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;
