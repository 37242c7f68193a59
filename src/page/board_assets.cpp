#include "page/board_assets.h"

#include <string>

#include "page/screen_text.h"

namespace travex {

namespace {

// A table of files is laid out as rows of fixed columns, in bodies of a hundred rows laid out as
// blocks (twenty in the search's results, which show at once), so that a body off the screen
// costs the browser one box (containment applies to a body laid out as a block, not to a table's
// rows). A body the script has set aside ("old") is hidden without being laid out again. A
// description keeps its columns (box art): a wide one scrolls inside its cell. Below 40em a row
// wraps: name, date, size and downloads together, the description under them. The index's names
// (its second column) take the room its lines have. Colours keep 4.5:1 in both schemes.
constexpr const char* kStyle =
    "<style>"
    ":root{color-scheme:light dark}"
    "body{font-family:system-ui,sans-serif;line-height:1.4;margin:0 auto;max-width:75em;"
    "padding:0 1em;background:#fff;color:#1b1b1b}"
    "a{color:#0645ad}"
    "table.files,table.files thead,table.files tbody{display:block;width:100%}"
    "table.files tr{display:flex;gap:0 1em;border-bottom:1px solid #bbb;padding:.3em .5em}"
    "table.files tbody{content-visibility:auto;contain-intrinsic-size:auto 210em}"
    "#results tbody{contain-intrinsic-size:auto 42em}"
    "table.files tbody:last-child{content-visibility:visible}"
    "table.files tbody.old{content-visibility:hidden;contain-intrinsic-size:none}"
    "caption,.vh{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%)}"
    ".search{display:flex;flex-wrap:wrap;align-items:center;gap:.3em .6em;margin:.5em 0}"
    ".search input{flex:1 1 10em;min-width:0;max-width:30em;font:inherit;padding:.2em .4em}"
    ".search button,#results button{font:inherit}"
    "th,td{flex:1 1 0;min-width:0;padding:0;text-align:left;vertical-align:top;"
    "overflow-wrap:anywhere}"
    ".f{flex:0 0 11em}.t{flex:0 0 6.5em}.n{flex:0 0 6em;text-align:right;white-space:nowrap}"
    ".a{flex:0 0 12em}.a:nth-child(2){flex:1 1 0}"
    ".tm{flex:0 0 11.5em;white-space:nowrap}.k{flex:0 0 8.5em;overflow-wrap:normal}"
    ".c{font-size:.9em}pre.diz{white-space:pre-wrap}"
    "td.d{font-family:monospace;white-space:pre-wrap}td.w{white-space:pre;overflow-x:auto;"
    "overflow-wrap:normal}"
    ".missing{color:#a00}"
    "th button{font:inherit;font-weight:bold;color:inherit;background:none;border:0;padding:0;"
    "cursor:pointer;text-align:inherit;text-decoration:underline dotted}"
    "th[aria-sort=ascending] button::after{content:\" \\25B2\"}"
    "th[aria-sort=descending] button::after{content:\" \\25BC\"}"
    ":focus-visible{outline:2px solid #0645ad;outline-offset:2px}"
    ".filter{display:flex;flex-wrap:wrap;align-items:center;gap:.3em .6em;height:4.2em;"
    "overflow:hidden;margin:.5em 0}"
    ".filter input{flex:1 1 10em;min-width:0;max-width:30em;font:inherit;padding:.2em .4em}"
    ".filter p{flex-basis:100%;margin:0;min-height:1.4em}"
    "tr:target{background:#fff1a8}"
    "@media (prefers-color-scheme:dark){body{background:#121212;color:#e6e6e6}a{color:#8cb4ff}"
    "table.files tr{border-color:#555}.missing{color:#ff8f8f}:focus-visible{outline-color:"
    "#8cb4ff}tr:target{background:#4d4300}}"
    "@media (max-width:40em){table.files tr{flex-wrap:wrap;gap:0 .8em}"
    "table.files .f,td.d,th:last-child,table.files .m{flex:1 1 100%}"
    "table.files .a{flex:1 1 auto}"
    "table.members .tm,table.members .k,table.members th:last-child{flex:0 0 auto}"
    "table.files .n,table.files .t{flex:0 0 auto;text-align:left}}"
    "@media print{.filter,.search,nav{display:none}"
    "table.files tbody{content-visibility:visible}td.w{white-space:pre-wrap;overflow:visible}"
    "body{max-width:none}}"
    "</style>";

// Sort keys and filter texts are read from the rows once, a slice at a time while the page is
// idle after loading (or at once if the visitor is quicker). A sort or a filter costs what the
// screen shows, not what the page holds: it sets the bodies aside as they are, makes new empty
// ones as tall as their rows will be, fills those on the screen at once and the others when the
// page is idle (or at once before printing or following a file's link). The rows the filter
// leaves out stay in the bodies set aside. The filter and the sort live in the address
// ("#q=text&sort=size-desc"), written when the page is idle, so that a reload or a copied link
// shows the same rows; "#file-..." is a row, never a filter. Whatever comes from the address is
// set as text only.
constexpr const char* kScript = R"JS(<script>(function(){
var t=document.querySelector('table.files'),box=document.querySelector('.filter');
if(!t||!t.tBodies.length||!box)return;
var r=Array.prototype.slice.call(t.querySelectorAll('tbody>tr')),n=r.length,h=t.tHead.rows[0].cells;
var names=[],keys=[],texts=new Array(n),kind=[],done=0,on=-1,down=false,o=null,unit=0,view=[],left=0,next=0,busy=false,wait=false;
var one=box.dataset.one,many=box.dataset.many,each=Array.prototype.forEach;
each.call(h,function(e){kind.push(e.className);keys.push(new Array(n));});
var l=document.createElement('label'),f=document.createElement('input'),s=document.createElement('p');
f.type='search';f.id='filter-box';f.placeholder=box.dataset.hint;l.htmlFor=f.id;
l.textContent='Filter';s.setAttribute('role','status');box.append(l,f,s);
function read(i){var e=r[i].firstElementChild,c=0,q='',v,x;
for(;e;e=e.nextElementSibling,c++){
x=kind[c]==='f'&&e.firstElementChild?e.firstElementChild.textContent:e.textContent;
if(kind[c]==='n'){v=e.getAttribute('data-bytes');
keys[c][i]=v!==null?Number(v):x===''||e.className!=='n'?-1:Number(x);}
else{x=x.toLowerCase();keys[c][i]=x;if(kind[c]!=='t')q+=x+'\n';}}
texts[i]=q;}
function ready(){while(done<n)read(done++);}
function prep(d){do{for(var end=Math.min(n,done+200);done<end;done++)read(done);}
while(done<n&&d.timeRemaining()>2);if(done<n)when(prep);}
function say(shown){s.textContent=shown===0?'No '+one+' matches the filter.':
shown+' of '+n+' '+(n===1?one:many)+' shown';}
function fill(v){if(!v.rows)return;for(var i=0;i<v.rows.length;i++)v.body.appendChild(r[v.rows[i]]);
v.body.style.height='';v.rows=null;left--;}
function finish(){view.forEach(fill);}
function when(c){if(window.requestIdleCallback)return requestIdleCallback(c,{timeout:200});
setTimeout(function(){var e=Date.now()+12;c({timeRemaining:function(){return e-Date.now();}});},1);}
function later(){if(!busy){busy=true;when(idle);}}
function idle(d){busy=false;
while(left){while(!view[next].rows)next++;fill(view[next]);if(d.timeRemaining()<=4)break;}
if(left)later();}
function lay(){ready();var w=f.value.toLowerCase(),x=w===''?null:texts,shown=0,g=document.createDocumentFragment(),v=null,i,k,a;
if(!unit){a=t.tBodies[0];unit=a.rows.length?a.offsetHeight/a.rows.length:30;}
each.call(Array.prototype.slice.call(t.tBodies),function(b){if(!b.rows.length)t.removeChild(b);
else if(b.className===''){b.className='old';b.removeAttribute('style');}});
view=[];next=0;
for(i=0;i<n;i++){k=o?o[i]:i;if(x!==null&&x[k].indexOf(w)<0)continue;
if(!v||v.rows.length===100){v={body:document.createElement('tbody'),rows:[]};view.push(v);g.appendChild(v.body);}
v.rows.push(k);shown++;}
left=view.length;
view.forEach(function(v){var p=Math.ceil(v.rows.length*unit)+'px';v.body.style.height=p;
v.body.style.containIntrinsicSize='auto '+p;});
t.insertBefore(g,t.tBodies[0]);
for(i=0;i<view.length;i++){a=view[i].body.getBoundingClientRect();if(a.top>innerHeight)break;if(a.bottom>=0)fill(view[i]);}
if(i<view.length)fill(view[i]);
if(left)later();
say(shown);}
function sort(c,desc){ready();on=c;down=desc;var k=keys[c],i;o=new Array(n);for(i=0;i<n;i++)o[i]=i;
o.sort(function(p,q){var a=k[p],z=k[q];if(a<z)return down?1:-1;if(a>z)return down?-1:1;return p-q;});
for(i=0;i<h.length;i++)h[i].removeAttribute('aria-sort');
h[c].setAttribute('aria-sort',down?'descending':'ascending');}
function soon(){if(!wait){wait=true;when(keep);}}
function keep(){if(!wait)return;wait=false;var p=new URLSearchParams();if(f.value!=='')p.set('q',f.value);
if(on>=0)p.set('sort',names[on]+'-'+(down?'desc':'asc'));var a=p.toString();
history.replaceState(null,'',a===''?location.pathname+location.search:'#'+a);}
function load(){wait=false;var a=location.hash.slice(1),row=a.indexOf('file-')===0;
var p=new URLSearchParams(row?'':a),q=p.get('q'),w=/^(.*)-(asc|desc)$/.exec(p.get('sort')||''),v=q===null?'':q;
if(w&&names.indexOf(w[1])>=0)sort(names.indexOf(w[1]),w[2]==='desc');else if(v===f.value&&!o)return say(n);
f.value=v;lay();if(row&&(a=document.getElementById(a))){finish();a.scrollIntoView();}}
each.call(h,function(e,c){names.push(e.textContent.toLowerCase().replace(/\s+/g,'-'));
var u=document.createElement('button');u.type='button';u.textContent=e.textContent;
e.textContent='';e.appendChild(u);
u.addEventListener('click',function(){sort(c,on===c?!down:false);lay();soon();});});
f.addEventListener('input',function(){lay();soon();});
window.addEventListener('hashchange',load);window.addEventListener('beforeprint',finish);load();
when(prep);
})();</script>)JS";

}  // namespace

const char* board_style() {
    // The screen of a DIZ in colour, whose palette is worked out for its contrast.
    static const std::string style = [] {
        std::string all = kStyle;
        all.insert(all.rfind("</style>"), screen_style());
        return all;
    }();
    return style.c_str();
}

const char* board_script() {
    return kScript;
}

}  // namespace travex
